// The simulation's sine, cosine and arc tangent: accurate to half a unit in the last place, the
// very bits the browser build computes, and in the place of the C library's for Box2D too.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/same_math.hpp"

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Error in units of the float's last place, against the double-precision function.
double Ulps(float got, double exact) {
    const float scale = std::fabs(static_cast<float>(exact)) < 1e-30f ? 1e-30f : got;
    return std::fabs(got - exact) / std::ldexp(1.0, std::ilogb(scale) - 23);
}

struct Sweep {
    uint64_t sin = 0, cos = 0, atan2 = 0;
    double worst = 0;
    int sinCosDiffer = 0;  // angles where SinCos differs from Sin and Cos in a bit
};

// Angles from -400 to 400 radians in steps of 1e-4, each with an arc tangent partner.
Sweep SweepAngles() {
    Sweep s;
    for (int i = -4000000; i <= 4000000; i += 7) {
        const float x = static_cast<float>(i) * 0.0001f;
        const float y = static_cast<float>(i % 977) * 0.013f + 0.5f;
        const float sn = core::Sin(x), cs = core::Cos(x), at = core::Atan2(y, x);
        float both[2];
        core::SinCos(x, both[0], both[1]);
        s.sinCosDiffer += Bits(both[0]) != Bits(sn) || Bits(both[1]) != Bits(cs);
        s.sin = (s.sin ^ Bits(sn)) * 1099511628211ull;
        s.cos = (s.cos ^ Bits(cs)) * 1099511628211ull;
        s.atan2 = (s.atan2 ^ Bits(at)) * 1099511628211ull;
        s.worst = std::max({s.worst, Ulps(sn, std::sin(double{x})), Ulps(cs, std::cos(double{x})),
                            Ulps(at, std::atan2(double{y}, double{x}))});
    }
    return s;
}

TEST(SameMathTest, WithinHalfAUnitInTheLastPlaceAndTheBitsBothTargetsGive) {
    const Sweep s = SweepAngles();
    EXPECT_LE(s.worst, 0.5001);
    EXPECT_EQ(s.sinCosDiffer, 0);
    // The browser build's values over the same sweep (emscripten 3.1.6): the simulation's
    // results must not depend on the target.
    EXPECT_EQ(s.sin, 0xf071c55bfd7f721eull);
    EXPECT_EQ(s.cos, 0x6113874d8aadfd2bull);
    EXPECT_EQ(s.atan2, 0x08efec5183adac44ull);
}

TEST(SameMathTest, EdgeValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(core::Sin(inf)));
    EXPECT_TRUE(std::isnan(core::Cos(-inf)));
    EXPECT_TRUE(std::isnan(core::Sin(nan)));
    EXPECT_EQ(Bits(core::Sin(-0.0f)), Bits(-0.0f));
    EXPECT_EQ(core::Cos(0.0f), 1.0f);
    EXPECT_EQ(core::Cos(-0.0f), 1.0f);
    for (float zero : {0.0f, -0.0f}) {
        float s, c;
        core::SinCos(zero, s, c);
        EXPECT_EQ(Bits(s), Bits(zero));
        EXPECT_EQ(c, 1.0f);
    }
    EXPECT_FLOAT_EQ(core::Sin(1e9f), static_cast<float>(std::sin(1e9)));
    EXPECT_TRUE(std::isfinite(core::Sin(3e38f)));
    EXPECT_EQ(core::Atan2(0.0f, -1.0f), static_cast<float>(M_PI));
    EXPECT_EQ(Bits(core::Atan2(-0.0f, 1.0f)), Bits(-0.0f));
    EXPECT_EQ(core::Atan2(1.0f, 0.0f), static_cast<float>(M_PI / 2));
    EXPECT_EQ(core::Atan2(inf, -inf), static_cast<float>(3 * M_PI / 4));
    EXPECT_TRUE(std::isnan(core::Atan2(nan, 1.0f)));
}

// What Box2D calls by name is ours (through pointers, so no builtin stands in).
TEST(SameMathTest, TheCLibraryNamesAreOurs) {
    float (*volatile sinf_)(float) = &::sinf;
    float (*volatile cosf_)(float) = &::cosf;
    float (*volatile atan2f_)(float, float) = &::atan2f;
    for (float x : {0.3f, 1.7f, -2.9f, 123.456f, 1e-3f}) {
        EXPECT_EQ(Bits(sinf_(x)), Bits(core::Sin(x)));
        EXPECT_EQ(Bits(cosf_(x)), Bits(core::Cos(x)));
        EXPECT_EQ(Bits(atan2f_(x, 0.7f)), Bits(core::Atan2(x, 0.7f)));
    }
}

}  // namespace
