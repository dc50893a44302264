/*
 * These tests cover reading geometry from text. splitWithForm splits a braced pair "{a,b}" into
 * its two raw pieces. PointFromString and SizeFromString read those pieces as floats, and
 * RectFromString reads the nested form "{{x,y},{w,h}}". Malformed text gives an empty piece list
 * or zero values, never an error. Numbers are read with a decimal point even under a decimal-comma
 * locale, and only the first seven digits after the point count.
 */
#include "engine/core/GeometryStrings.h"

#include "support/DecimalCommaLocale.h"
#include "support/MathPrinters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GeometryStrings, SplitWithFormKeepsBlanksAndEmptiesTheListOnFailure)
{
    // The list starts non-empty so the test shows that a call replaces earlier contents rather
    // than appending to them.
    std::vector<std::string> pieces{"stale"};
    ASSERT_TRUE(engine::splitWithForm("{ 1.5 ,2}", pieces));
    // Pieces keep their surrounding blanks: " 1.5 " comes back untrimmed, so the number reader
    // must accept the spaces.
    EXPECT_EQ(pieces, (std::vector<std::string>{" 1.5 ", "2"}));

    // Each string breaks exactly one rule: missing or misplaced braces, the wrong number of
    // pieces, an empty piece, or a brace nested inside the pair.
    const char* malformed[] = {"", "1,2", "{1,2", "1,2}", "}1,2{", "{}", "{1}", "{1,2,3}", "{,2}", "{1,}", "{1,{2}}"};
    for (const char* text : malformed)
    {
        pieces = {"stale"};
        EXPECT_FALSE(engine::splitWithForm(text, pieces)) << text;
        EXPECT_TRUE(pieces.empty()) << text;
    }
}

TEST(GeometryStrings, PointAndSizeFromString)
{
    struct Case
    {
        const char* text;
        engine::Vec2 expected;
    };
    // Leading blanks and text after the closing brace are ignored, so "  {10,20} trailing" reads
    // as 10,20. Every shape error, and pieces that are not numbers, give 0,0.
    const Case cases[] = {
        {"{3.5, 7}", {3.5f, 7.0f}},
        {"{-1.25,2e3}", {-1.25f, 2000.0f}},
        {"  {10,20} trailing", {10.0f, 20.0f}},
        {"{1,2,3}", {0.0f, 0.0f}},
        {"{,2}", {0.0f, 0.0f}},
        {"1,2", {0.0f, 0.0f}},
        {"", {0.0f, 0.0f}},
        {"{abc,def}", {0.0f, 0.0f}}, // well formed, but not numbers
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(engine::PointFromString(c.text), c.expected) << c.text;
        // Size is checked against the same cases, so the size reader must agree with the point
        // reader on every input.
        EXPECT_EQ(engine::SizeFromString(c.text), engine::Size(c.expected)) << c.text;
    }
}

TEST(GeometryStrings, NumbersKeepSevenDigitsAfterThePoint)
{
    // Cut to 3.1415926, which rounds to a different float than the full text.
    const engine::Vec2 p = engine::PointFromString("{3.141592653589,1.99999999}");
    // "3.141592653589" cut after seven decimals is 3.1415926. Comparing against that literal's
    // float shows the text is cut before it is converted.
    EXPECT_EQ(p.x, static_cast<float>(3.1415926));
    EXPECT_NE(p.x, static_cast<float>(3.141592653589));
    // 1.99999999 is cut to 1.9999999, not rounded up to 2.
    EXPECT_EQ(p.y, static_cast<float>(1.9999999));
}

TEST(GeometryStrings, DecimalPointWhateverTheProcessLocale)
{
    // The test runs only when a locale whose decimal separator is a comma can be made active.
    // Under that locale "1.5" must still read as one and a half.
    test::DecimalCommaLocale locale;
    if (!locale.isActive())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    EXPECT_EQ(engine::RectFromString("{{1.5,2.25},{0.5,8}}"), engine::Rect(1.5f, 2.25f, 0.5f, 8.0f));
}

TEST(GeometryStrings, RectFromString)
{
    struct Case
    {
        const char* text;
        engine::Rect expected;
    };
    // Text after the outer closing brace is ignored. Any missing brace, comma or number yields
    // Rect::ZERO, not a partly filled rect.
    const Case cases[] = {
        {"{{10,20},{30,40}}", {10, 20, 30, 40}},   {"{{-1.5, 2},{0.25,1e2}}", {-1.5f, 2, 0.25f, 100}},
        {"{{1,2},{3,4}} and more}", {1, 2, 3, 4}}, {"{{1,2},{3}}", engine::Rect::ZERO},
        {"{{1,2},{3,4}", engine::Rect::ZERO}, // only two closing braces
        {"{{1,2}{3,4}}", engine::Rect::ZERO}, // no comma between the pairs
        {"{{1,2,3},{3,4}}", engine::Rect::ZERO},   {"}}}{", engine::Rect::ZERO},
        {"{1,2},{3,4}}", engine::Rect::ZERO},      {"", engine::Rect::ZERO},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::RectFromString(c.text), c.expected) << c.text;
}
