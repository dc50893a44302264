#pragma once

#include <random>
#include <string>
#include <vector>

namespace test
{

inline std::string repeated(const std::string& text, size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

/// A page the HTML parser finds hard: it nests without end, runs into its quadratic corners, stops the process
/// on its own checks, or is noise.
struct HostilePage
{
    const char* path; // where the test server serves it
    std::string html;
};

inline constexpr const char* kAssertionPath = "/assertion";

/// Tags drawn at random, tables, selects and foreign content among them, `bytes` long.
inline std::string randomTags(size_t bytes)
{
    static const char* const tags[] = {"div",   "p",      "table", "tr",      "td", "select", "option",   "math",
                                       "mi",    "svg",    "b",     "i",       "a",  "li",     "template", "frameset",
                                       "title", "script", "form",  "caption", "ul", "span",   "font",     "body"};
    std::mt19937 random(85);
    std::string html;
    while (html.size() < bytes)
    {
        const char* tag = tags[random() % (sizeof tags / sizeof tags[0])];
        html += random() % 3 == 0 ? std::string("</") + tag + ">" : std::string("<") + tag + ">";
        if (random() % 4 == 0)
            html += "text ";
    }
    html.resize(bytes);
    return html;
}

/// One tag with 80,000 attributes: minutes of the parser's work on any machine.
inline std::string attributesPage()
{
    std::string html = "<p";
    for (int i = 0; i < 80000; ++i)
        html += " a" + std::to_string(i) + "=x";
    return html + ">text";
}

/// The hostile pages, the last `nestedDivisions` divisions deep (the fetch takes at most 2 MiB of page: 400,000).
inline std::vector<HostilePage> hostilePages(size_t nestedDivisions)
{
    return {
        {"/attributes", attributesPage()},
        {"/bodies", repeated("<body a>", 10000)},
        {kAssertionPath, "<select><select><table><select><select><math><select><mi><select><table>"},
        {"/noise", randomTags(2000000)},
        {"/nested", repeated("<div>", nestedDivisions) + "bottom"},
    };
}

} // namespace test
