/*
 * Checks line breaking on UTF-32 text in which every character is given 10 px, so a width of N px
 * fits N / 10 characters. breakLines returns start and end indices plus a width for each line, and
 * lineTexts turns those back into substrings. The cases cover word wrap, breaks inside long words
 * and CJK text, blank lines, trailing spaces, and the kinsoku sets behind mayNotStartLine and
 * mayNotEndLine.
 */
#include "engine/text/SystemTextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::SystemTextLayout;

namespace
{

// Every character 10 px wide.
std::vector<SystemTextLayout::Line> breakEvenly(const std::u32string& text, float maxWidth)
{
    return SystemTextLayout::breakLines(text, std::vector<float>(text.size(), 10.0f), maxWidth);
}

std::vector<std::u32string> lineTexts(const std::u32string& text, float maxWidth)
{
    std::vector<std::u32string> texts;
    for (const auto& line : breakEvenly(text, maxWidth))
        texts.push_back(text.substr(line.start, line.end - line.start));
    return texts;
}

} // namespace

TEST(SystemTextLayoutTest, WrapsByWordsAndBreaksLongWordsByCharacter)
{
    struct Case
    {
        std::u32string text;
        float width;
        std::vector<std::u32string> lines;
    };
    // Width 0 turns wrapping off. A space stays at the end of the line it follows, and a line
    // always holds at least one character, even one wider than the box.
    const std::vector<Case> cases = {
        {U"ab cd", 0.0f, {U"ab cd"}},
        {U"ab cd", 40.0f, {U"ab ", U"cd"}},
        {U"ab\n\ncd", 0.0f, {U"ab", U"", U"cd"}},
        {U"abcdefg", 30.0f, {U"abc", U"def", U"g"}},
        {U"ok 最终", 40.0f, {U"ok 最", U"终"}},
        {U"GET！ ab", 40.0f, {U"GET！ ", U"ab"}},
        {U"a", 5.0f, {U"a"}},
        // One closing mark hangs past the width; a run of them still breaks.
        {U"？？？？？？", 20.0f, {U"？？？", U"？？？"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineTexts(c.text, c.width), c.lines) << "width " << c.width;
}

TEST(SystemTextLayoutTest, WrappedLinesDoNotCountTheirHangingSpaces)
{
    const auto lines = breakEvenly(U"ab   cd ", 40.0f);
    ASSERT_EQ(lines.size(), 2u);
    // Trailing spaces on a wrapped line are left out of its width: "ab   " measures 20, not 50.
    EXPECT_FLOAT_EQ(lines[0].width, 20.0f);
    EXPECT_FLOAT_EQ(lines[1].width, 30.0f); // the last line keeps its space
}

TEST(SystemTextLayoutTest, KinsokuKeepsClosingMarksOffLineStartsAndOpeningOnesOffLineEnds)
{
    const std::u32string text = U"ねこが【最终进化】した。すごいっ！「ちいさなこえ」ですよー。";
    // Every width from 2 to 12 characters must give lines that are never empty. No line after the
    // first may start with a closing mark, and no line before the last may end with an opening
    // mark.
    for (float width = 20.0f; width <= 120.0f; width += 10.0f)
    {
        const auto lines = breakEvenly(text, width);
        ASSERT_GT(lines.size(), 1u);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            ASSERT_LT(line.start, line.end) << "width " << width;
            if (i > 0)
            {
                EXPECT_FALSE(SystemTextLayout::mayNotStartLine(text[line.start])) << "width " << width << " line " << i;
            }
            if (i + 1 < lines.size())
            {
                EXPECT_FALSE(SystemTextLayout::mayNotEndLine(text[line.end - 1])) << "width " << width << " line " << i;
            }
        }
    }
    // Chinese text's colons, title marks and curly quotes too.
    for (char32_t ch : std::u32string(U"、。，．：；！？）］」』】》〉’”ー…ぁっゃョ"))
        EXPECT_TRUE(SystemTextLayout::mayNotStartLine(ch));
    for (char32_t ch : std::u32string(U"（［「『【《〈‘“"))
        EXPECT_TRUE(SystemTextLayout::mayNotEndLine(ch));
    // ASCII "!" and "(" belong to neither set.
    EXPECT_FALSE(SystemTextLayout::mayNotStartLine(U'ね'));
    EXPECT_FALSE(SystemTextLayout::mayNotStartLine(U'!'));
    EXPECT_FALSE(SystemTextLayout::mayNotEndLine(U'('));
}

TEST(SystemTextLayoutTest, AClosingMarkWithNoEarlierBreakHangsPastTheBox)
{
    // One character fits: "。" cannot start the second line and "猫" cannot move down alone.
    EXPECT_EQ(lineTexts(U"猫。", 10.0f), (std::vector<std::u32string>{U"猫。"}));
    // At 20 px, "猫猫" would fit on one line, but the second 猫 moves down with 。 so that the closing
    // mark does not start a line.
    EXPECT_EQ(lineTexts(U"猫猫。", 20.0f), (std::vector<std::u32string>{U"猫", U"猫。"}));
}
