#include "core/same_math.hpp"

// The float sine, cosine and arc tangent of the C library, replaced for the whole program.
// glibc and the browser's C library round them differently in the last bit for some inputs
// (measured: sinf, cosf, atan2f and tanf differ over a sweep of 8 million inputs; sqrtf, fmodf,
// expf and powf agree), and Box2D calls them while it steps, so a run would end otherwise on
// the other target. These give the same bits on both: each is worked in double with IEEE
// additions, multiplications, divisions and square roots only, then rounded once to float. The
// program's own definitions take the place of the library's, also for Box2D's (an executable's
// symbols come before a shared library's; a static link never takes the library's).
//
// No <cmath> here: its declarations of these very functions differ between the C libraries.

namespace {

constexpr double kPiOver2Hi = 1.57079632673412561417e+00;  // the first 33 bits of pi / 2
constexpr double kPiOver2Lo = 6.07710050650619224932e-11;  // pi / 2 - kPiOver2Hi
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kTwoPi = 6.28318530717958647693;
constexpr double kPi = 3.14159265358979311600;
constexpr double kPiOver2 = 1.57079632679489655800;

double Abs(double v) {
    return v < 0 ? -v : v;
}

bool IsNan(double v) {
    return v != v;
}

// Whole numbers below 2^52 as a double, rounded half away from zero.
double RoundHalfAway(double v) {
    return v < 0 ? -static_cast<double>(static_cast<long long>(-v + 0.5))
                 : static_cast<double>(static_cast<long long>(v + 0.5));
}

// sin and cos of |r| <= pi / 4: Taylor series to the 17th power, below double's rounding.
double SinSmall(double r) {
    const double z = r * r;
    return r *
           (1 + z * (-1.0 / 6 + z * (1.0 / 120 +
                                     z * (-1.0 / 5040 +
                                          z * (1.0 / 362880 +
                                               z * (-1.0 / 39916800 +
                                                    z * (1.0 / 6227020800 +
                                                         z * (-1.0 / 1307674368000.0 +
                                                              z * (1.0 / 355687428096000.0)))))))));
}

double CosSmall(double r) {
    const double z = r * r;
    return 1 + z * (-1.0 / 2 +
                    z * (1.0 / 24 +
                         z * (-1.0 / 720 +
                              z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                      z * (1.0 / 479001600 +
                                                           z * (-1.0 / 87178291200.0 +
                                                                z * (1.0 / 20922789888000.0))))))));
}

// x = r + quadrant * pi / 2 with |r| <= pi / 4 (a little more past 2^28, where no game value
// goes: there the reduction is only approximate, though still the same everywhere).
double Reduce(double x, long long& quadrant) {
    if (Abs(x) >= 268435456.0) {
        const double turns = x * (1 / kTwoPi);
        const double whole = Abs(turns) >= 4503599627370496.0 ? turns : RoundHalfAway(turns);
        x -= whole * kTwoPi;
    }
    const double k = RoundHalfAway(x * kTwoOverPi);
    quadrant = static_cast<long long>(k);
    return (x - k * kPiOver2Hi) - k * kPiOver2Lo;
}

void SinCosWide(float xf, double& s, double& c) {
    const double x = xf;
    // Most turns in a scene are none: the series below gives exactly these (the sine keeps the
    // zero's sign), at a fraction of the cost.
    if (x == 0) {
        s = x;
        c = 1;
        return;
    }
    if (IsNan(x) || Abs(x) > 3.5e38) {  // NaN or infinite
        s = c = x - x;
        return;
    }
    long long q = 0;
    const double r = Reduce(x, q);
    const double sr = SinSmall(r), cr = CosSmall(r);
    switch (q & 3) {
        case 0:
            s = sr;
            c = cr;
            break;
        case 1:
            s = cr;
            c = -sr;
            break;
        case 2:
            s = -sr;
            c = -cr;
            break;
        default:
            s = -cr;
            c = sr;
            break;
    }
}

// atan of |t| <= 1: two halvings of the angle bring it below tan(pi / 16), where the series
// converges past double's rounding.
double AtanUnit(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1 + core::SameSqrt(1 + t * t));
    const double z = t * t;
    double sum = 0;
    for (int n = 25; n >= 1; n -= 2) sum = 1.0 / n - z * sum;
    return 4 * t * sum;
}

}  // namespace

namespace core {

double SameSqrt(double v) {
    // Newton's steps from a first guess; the square root of the hardware is IEEE's correctly
    // rounded one on every target, so the builtin is the same everywhere and is what we use.
    return __builtin_sqrt(v);
}

float Sin(float x) {
    double s, c;
    SinCosWide(x, s, c);
    return static_cast<float>(s);
}

float Cos(float x) {
    double s, c;
    SinCosWide(x, s, c);
    return static_cast<float>(c);
}

void SinCosTurned(float x, float& s, float& c) {
    double sd, cd;
    SinCosWide(x, sd, cd);
    s = static_cast<float>(sd);
    c = static_cast<float>(cd);
}

float Atan2(float yf, float xf) {
    const double y = yf, x = xf;
    if (IsNan(x) || IsNan(y)) return static_cast<float>(x + y);
    const bool yNeg = y < 0 || (y == 0 && 1 / y < 0);
    const bool xNeg = x < 0 || (x == 0 && 1 / x < 0);
    const double ay = Abs(y), ax = Abs(x);
    double a;
    if (ay == 0) {
        a = xNeg ? kPi : 0;
    } else if (ax == 0) {
        a = kPiOver2;
    } else if (ax > 3.5e38 && ay > 3.5e38) {
        a = xNeg ? 3 * kPi / 4 : kPi / 4;
    } else if (ax > 3.5e38) {
        a = xNeg ? kPi : 0;
    } else if (ay > 3.5e38) {
        a = kPiOver2;
    } else {
        a = ay <= ax ? AtanUnit(ay / ax) : kPiOver2 - AtanUnit(ax / ay);
        if (xNeg) a = kPi - a;
    }
    return static_cast<float>(yNeg ? -a : a);
}

}  // namespace core

extern "C" {

float sinf(float x) {
    return core::Sin(x);
}

float cosf(float x) {
    return core::Cos(x);
}

void sincosf(float x, float* s, float* c) {
    core::SinCos(x, *s, *c);
}

float atan2f(float y, float x) {
    return core::Atan2(y, x);
}

}  // extern "C"
