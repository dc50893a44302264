/*
 * Parses the brace text forms into points, sizes and rectangles. splitWithForm checks the form and
 * splits it, and readPair turns the two pieces into floats. The point and size readers are thin
 * wrappers that turn any failure into zero. RectFromString finds the outer braces itself, cuts the
 * content at the comma after the first inner closing brace, and runs readPair on each half.
 */
#include "engine/core/GeometryStrings.h"

#include "engine/core/Utils.h"

namespace engine
{

namespace
{

// On failure first and second are left untouched, and the callers then return their ZERO constant.
bool readPair(const std::string& text, float* first, float* second)
{
    std::vector<std::string> pieces;
    if (!splitWithForm(text, pieces))
        return false;
    *first = static_cast<float>(utils::atof(pieces[0].c_str()));
    *second = static_cast<float>(utils::atof(pieces[1].c_str()));
    return true;
}

} // namespace

bool splitWithForm(const std::string& text, std::vector<std::string>& pieces)
{
    pieces.clear();
    if (text.empty())
        return false;

    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;

    const std::string content = text.substr(open + 1, close - open - 1);
    // Only the first '{' and the first '}' are used, so "{{1,2},{3,4}}" gives the content "{1,2",
    // which this nested-brace check rejects.
    if (content.empty() || content.find_first_of("{}") != std::string::npos)
        return false;

    size_t start = 0;
    for (;;)
    {
        const size_t comma = content.find(',', start);
        if (comma == std::string::npos)
        {
            pieces.push_back(content.substr(start));
            break;
        }
        pieces.push_back(content.substr(start, comma - start));
        start = comma + 1;
    }

    // A third piece, as in "{1,2,3}", or an empty one, as in "{,2}", fails here.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty())
    {
        pieces.clear();
        return false;
    }
    return true;
}

Vec2 PointFromString(const std::string& text)
{
    Vec2 point;
    if (!readPair(text, &point.x, &point.y))
        return Vec2::ZERO;
    return point;
}

Size SizeFromString(const std::string& text)
{
    Size size;
    if (!readPair(text, &size.width, &size.height))
        return Size::ZERO;
    return size;
}

Rect RectFromString(const std::string& text)
{
    if (text.empty())
        return Rect::ZERO;

    const size_t open = text.find('{');
    size_t close = std::string::npos;
    // Each pass searches from just after the previous '}', so the loop stops on the third closing
    // brace in the text.
    for (int found = 0; found < 3; ++found)
    {
        close = text.find('}', close == std::string::npos ? 0 : close + 1);
        if (close == std::string::npos)
            return Rect::ZERO;
    }
    // A closing brace before the opening one is as malformed as a missing one.
    if (open == std::string::npos || close < open)
        return Rect::ZERO;

    const std::string content = text.substr(open + 1, close - open - 1);
    // Tracing "{{1,2},{3,4}}": the content is "{1,2},{3,4}", pointEnd is 4 and the comma is at 5,
    // so the halves "{1,2}" and "{3,4}" each go through readPair.
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos)
        return Rect::ZERO;
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos)
        return Rect::ZERO;

    Rect rect;
    if (!readPair(content.substr(0, comma), &rect.origin.x, &rect.origin.y) ||
        !readPair(content.substr(comma + 1), &rect.size.width, &rect.size.height))
    {
        return Rect::ZERO;
    }
    return rect;
}

} // namespace engine
