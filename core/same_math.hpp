#pragma once

// Sine, cosine and arc tangent that give the same bits on every target (the desktop's C library
// and the browser's round theirs differently). The simulation uses these; core/same_math.cpp
// also puts them in the place of the C library's sinf, cosf, sincosf and atan2f for the whole
// program, Box2D included.

namespace core {

float Sin(float x);
float Cos(float x);
// Both at once, for the price of one: the same bits as Sin(x) and Cos(x). Most turns in a scene
// are none, and those are answered here without a call (the sine keeps the zero's sign).
void SinCosTurned(float x, float& s, float& c);
inline void SinCos(float x, float& s, float& c) {
    if (x == 0) {
        s = x;
        c = 1;
        return;
    }
    SinCosTurned(x, s, c);
}
float Atan2(float y, float x);
double SameSqrt(double v);

}  // namespace core
