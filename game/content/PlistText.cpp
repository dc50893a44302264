/*
 * Formats numbers, and the geometry strings built from them, with integer arithmetic only, so the
 * locale never changes the decimal point.
 */
#include "game/content/PlistText.h"

#include <cmath>
#include <cstdint>

namespace content
{

std::string PlistText::number(double value)
{
    // Rounds to millionths first: 2.5 becomes 2500000, giving "2" and a fraction of 500000 written
    // ".5"; -0.0000004 rounds to 0 and prints "0" with no sign.
    const int64_t micros = std::llround(value * 1e6);
    std::string text = micros < 0 ? "-" : "";
    const uint64_t magnitude = uint64_t(micros < 0 ? -micros : micros);
    text += std::to_string(magnitude / 1000000);
    uint64_t fraction = magnitude % 1000000;
    if (fraction != 0)
    {
        std::string digits = std::to_string(fraction);
        // Pads to six digits so 0.05 (fraction 50000) reads ".05", then strips the trailing zeros.
        digits.insert(0, 6 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

std::string PlistText::point(double x, double y)
{
    return "{" + number(x) + "," + number(y) + "}";
}

std::string PlistText::size(double width, double height)
{
    return point(width, height);
}

std::string PlistText::rect(double x, double y, double width, double height)
{
    return "{" + point(x, y) + "," + size(width, height) + "}";
}

} // namespace content
