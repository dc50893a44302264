/*
 * Plain functions that reshape a progress t; each maps 0 to 0 and 1 to 1, up to float rounding,
 * easeIn only for a positive rate.
 */
#include "engine/scene/actions/EaseCurves.h"

#include <cmath>

namespace engine
{

namespace
{

// π/2, so t = 1 reaches a quarter turn of sine or cosine.
constexpr float kHalfPi = 1.5707964f;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootPlusOne = 2.70158f;

} // namespace

float easeIn(float t, float rate)
{
    return std::pow(t, rate);
}

float sineEaseIn(float t)
{
    return 1.0f - std::cos(t * kHalfPi);
}

float sineEaseOut(float t)
{
    return std::sin(t * kHalfPi);
}

float backEaseIn(float t)
{
    // Worked value: t = 0.5 gives 0.25 × (1.35079 − 1.70158) ≈ −0.0877.
    return t * t * (kBackOvershootPlusOne * t - kBackOvershoot);
}

float backEaseOut(float t)
{
    const float u = t - 1.0f;
    // Mirror of backEaseIn around t = 1: t = 0.5 gives u = −0.5 and about 1.0877.
    return u * u * (kBackOvershootPlusOne * u + kBackOvershoot) + 1.0f;
}

float quartEaseOut(float t)
{
    const float u = t - 1.0f;
    return -(u * u * u * u - 1.0f);
}

float quintEaseOut(float t)
{
    const float u = t - 1.0f;
    return u * u * u * u * u + 1.0f;
}

} // namespace engine
