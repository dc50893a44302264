#pragma once

#include <string>

namespace content
{

/// The geometry strings of sheet property lists, "{x,y}", "{w,h}" and "{{x,y},{w,h}}", with numbers written
/// the same whatever the locale: whole numbers plain, others with up to six decimals and no trailing zeros.
class PlistText
{
public:
    static std::string number(double value);
    static std::string point(double x, double y);
    static std::string size(double width, double height);
    static std::string rect(double x, double y, double width, double height);
};

} // namespace content
