#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace core {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2 * kPi;
inline constexpr float kDegToRad = kPi / 180.0f;

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color p, Color q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    }
};

namespace colors {
inline constexpr Color White{1, 1, 1, 1};
inline constexpr Color Red{1, 0, 0, 1};
inline constexpr Color Yellow{1, 0.921569f, 0.0156863f, 1};
}  // namespace colors

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Moves `from` toward `to` by at most `maxDistance`; lands exactly on `to` when closer.
inline Vec3 StepToward(Vec3 from, Vec3 to, float maxDistance) {
    Vec3 d = to - from;
    float len = d.Length();
    if (len <= maxDistance || len == 0.0f) return to;
    return from + d * (maxDistance / len);
}

// One frame of the eased approach: moves by the fraction t of the remaining distance.
inline float EaseToward(float from, float to, float t) {
    return from + (to - from) * t;
}
inline Vec3 EaseToward(Vec3 from, Vec3 to, float t) {
    return from + (to - from) * t;
}

// Page easing, shared by the paged windows: the eased approach at rate 3 on one axis.
inline constexpr float kPageEasingRate = 3;
inline float PageEase(float from, float to, float deltaTime) {
    return EaseToward(from, to, Clamp01(deltaTime * kPageEasingRate));
}

}  // namespace core
