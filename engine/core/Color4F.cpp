/*
 * Converts byte colours to floats by dividing each channel by 255 (128 gives about 0.502) and
 * compares channels with exact float equality.
 */
#include "engine/core/Color4F.h"

#include "engine/core/Color3B.h"
#include "engine/core/Color4B.h"

namespace engine
{

Color4F::Color4F(const Color3B& color) : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(1.0f) {}

Color4F::Color4F(const Color4B& color)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(color.a / 255.0f)
{
}

bool Color4F::operator==(const Color4F& other) const
{
    return r == other.r && g == other.g && b == other.b && a == other.a;
}

bool Color4F::operator==(const Color4B& other) const
{
    // Divides the bytes rather than scaling the floats, so it matches exactly only floats made by
    // that same division.
    return r == other.r / 255.0f && g == other.g / 255.0f && b == other.b / 255.0f && a == other.a / 255.0f;
}

} // namespace engine
