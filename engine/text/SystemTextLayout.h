#pragma once

#include <string>
#include <vector>

namespace engine
{

/// Line breaking of system-font text: lines at line feeds; inside a paragraph greedy wrapping by words (each
/// CJK character and each space a word of its own, other runs one word), a word wider than the box broken by
/// character, spaces at a line's end hanging past the box. Kinsoku: no line starts with closing punctuation,
/// the prolonged sound mark or a small kana, none ends with an opening bracket or quote. Atlas labels
/// (`Label`) break by the same two rules.
class SystemTextLayout
{
public:
    struct Line
    {
        /// Code points [start, end) of the text; the line feed is in no line.
        size_t start = 0;
        size_t end = 0;
        /// Pixels; a wrapped line's width leaves out the spaces at its end.
        float width = 0.0f;
    };

    /// `advances` holds one advance per code point. `maxWidth` <= 0: no wrapping.
    static std::vector<Line> breakLines(const std::u32string& text, const std::vector<float>& advances, float maxWidth);

    static bool mayNotStartLine(char32_t ch);
    static bool mayNotEndLine(char32_t ch);
};

} // namespace engine
