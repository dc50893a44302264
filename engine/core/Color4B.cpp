#include "engine/core/Color4B.h"

#include "engine/core/Color4F.h"

#include <cmath>
#include <limits>

namespace engine
{

namespace
{

// channel * 255 truncated toward zero. Converting a NaN or out-of-range float
// to int is undefined, so those saturate (NaN gives 0) instead.
int truncateChannel(float channel)
{
    const float scaled = channel * 255.0f;
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (scaled <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(scaled);
}

uint8_t lowByte(int value)
{
    return static_cast<uint8_t>(static_cast<unsigned int>(value) & 0xFFu);
}

} // namespace

Color4B::Color4B(const Color4F& color)
    : r(lowByte(truncateChannel(color.r))), g(lowByte(truncateChannel(color.g))), b(lowByte(truncateChannel(color.b))),
      a(lowByte(truncateChannel(color.a)))
{
}

bool Color4B::operator==(const Color4B& other) const
{
    return r == other.r && g == other.g && b == other.b && a == other.a;
}

bool Color4B::operator==(const Color4F& other) const
{
    return r == truncateChannel(other.r) && g == truncateChannel(other.g) && b == truncateChannel(other.b) &&
           a == truncateChannel(other.a);
}

} // namespace engine
