/*
 * Checks the three colour types against one another: named constants, defaults, conversions
 * between bytes and floats, and the comparisons across types. Float-to-byte conversion multiplies
 * by 255, truncates, and keeps the low eight bits, so out-of-range input wraps instead of
 * clamping. The two directions of == between Color4B and Color4F follow different rules, and the
 * comparison table records where they disagree.
 */
#include "engine/core/Color4B.h"

#include "engine/core/Color3B.h"
#include "engine/core/Color4F.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Color4B, NamedColoursAgreeAcrossTheThreeTypes)
{
    struct Case
    {
        const char* name;
        engine::Color3B c3;
        engine::Color4B c4;
        engine::Color4F cf;
    };
    using B3 = engine::Color3B;
    using B4 = engine::Color4B;
    using F4 = engine::Color4F;
    // Each row gives one colour in all three types. The loop indexes named4 and namedF in row
    // order, so the three lists must stay in the same order.
    const Case cases[] = {
        {"WHITE", B3::WHITE, {255, 255, 255, 255}, {1, 1, 1, 1}},
        {"YELLOW", B3::YELLOW, {255, 255, 0, 255}, {1, 1, 0, 1}},
        {"GREEN", B3::GREEN, {0, 255, 0, 255}, {0, 1, 0, 1}},
        {"BLUE", B3::BLUE, {0, 0, 255, 255}, {0, 0, 1, 1}},
        {"RED", B3::RED, {255, 0, 0, 255}, {1, 0, 0, 1}},
        {"MAGENTA", B3::MAGENTA, {255, 0, 255, 255}, {1, 0, 1, 1}},
        {"BLACK", B3::BLACK, {0, 0, 0, 255}, {0, 0, 0, 1}},
        {"ORANGE", B3::ORANGE, {255, 127, 0, 255}, {1, 0.5f, 0, 1}},
        {"GRAY", B3::GRAY, {166, 166, 166, 255}, {0.65f, 0.65f, 0.65f, 1}},
    };
    const B4 named4[] = {B4::WHITE,   B4::YELLOW, B4::GREEN,  B4::BLUE, B4::RED,
                         B4::MAGENTA, B4::BLACK,  B4::ORANGE, B4::GRAY};
    const F4 namedF[] = {F4::WHITE,   F4::YELLOW, F4::GREEN,  F4::BLUE, F4::RED,
                         F4::MAGENTA, F4::BLACK,  F4::ORANGE, F4::GRAY};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(named4[i], cases[i].c4) << cases[i].name;
        EXPECT_EQ(namedF[i], cases[i].cf) << cases[i].name;
        // Building a Color4B from a Color3B sets alpha to 255, so each Color3B constant must equal
        // its opaque byte row.
        EXPECT_EQ(engine::Color4B(cases[i].c3), cases[i].c4) << cases[i].name;
    }
}

TEST(Color4B, DefaultsAreTransparentBlack)
{
    EXPECT_EQ(engine::Color3B(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(engine::Color4B(), engine::Color4B(0, 0, 0, 0));
    EXPECT_EQ(engine::Color4F(), engine::Color4F(0, 0, 0, 0));
}

TEST(Color4B, FromColor4FTruncatesAndKeepsTheLowByte)
{
    struct Case
    {
        float in;
        uint8_t out;
    };
    // Each value is sent through all four channels. For example, 0.999 gives 254.7, which
    // truncates to 254; 0.004 gives 1.02 and becomes 1, while 0.0039 gives 0.99 and becomes 0.
    const Case cases[] = {
        {1.0f, 255},
        {0.999f, 254},
        {0.5f, 127},
        {0.0f, 0},
        {0.0039f, 0},
        {0.004f, 1},
        {2.0f, 254},   // 510 & 0xFF
        {-0.01f, 254}, // -2.55 truncates to -2, whose low byte is 254
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 255},
    };
    for (const auto& c : cases)
    {
        const engine::Color4B b(engine::Color4F(c.in, c.in, c.in, c.in));
        EXPECT_EQ(b, engine::Color4B(c.out, c.out, c.out, c.out)) << "channel " << c.in;
    }
    // Mixed channels show that each channel is converted on its own, with 0.5 giving 127.5 and
    // truncating to 127.
    EXPECT_EQ(engine::Color4B(engine::Color4F(1, 0.5f, 0, 1)), engine::Color4B(255, 127, 0, 255));
}

TEST(Color4B, ConversionsBetweenTheThreeTypes)
{
    EXPECT_EQ(engine::Color3B(engine::Color4B(1, 2, 3, 4)), engine::Color3B(1, 2, 3));
    EXPECT_EQ(engine::Color4B(engine::Color3B(1, 2, 3)), engine::Color4B(1, 2, 3, 255));
    // Bytes become floats by dividing by 255, so 51 gives 0.2 and 102 gives 0.4.
    EXPECT_EQ(engine::Color4F(engine::Color4B(255, 0, 51, 102)), engine::Color4F(1.0f, 0.0f, 0.2f, 0.4f));
    // A Color3B converts with alpha 1.
    EXPECT_EQ(engine::Color4F(engine::Color3B(0, 255, 51)), engine::Color4F(0.0f, 1.0f, 0.2f, 1.0f));
}

TEST(Color4B, ComparisonsWithColor4FFollowTheirOwnRules)
{
    struct Case
    {
        engine::Color4B b;
        engine::Color4F f;
        bool byteEqualsFloat; // bytes against the truncated floats
        bool floatEqualsByte; // floats against byte / 255
    };
    // Byte == float truncates the float, so 0.5 gives 127: the bytes {255,127} match and {255,128}
    // do not. Float == byte divides the byte, and 127/255 is not 0.5. Alpha 0.001 truncates to 0
    // and matches only under the first rule. The last row fails both ways, because 2.0 wraps to
    // 254 and 2/255 is not 2.
    const Case cases[] = {
        {{255, 127, 0, 255}, {1, 0.5f, 0, 1}, true, false},  {{255, 128, 0, 255}, {1, 0.5f, 0, 1}, false, false},
        {{255, 51, 0, 102}, {1, 0.2f, 0, 0.4f}, true, true}, {{0, 0, 0, 0}, {0, 0, 0, 0.001f}, true, false},
        {{1, 2, 3, 4}, {1, 2, 3, 4}, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.b == c.f, c.byteEqualsFloat) << testing::PrintToString(c.b) << testing::PrintToString(c.f);
        EXPECT_EQ(c.b != c.f, !c.byteEqualsFloat);
        EXPECT_EQ(c.f == c.b, c.floatEqualsByte) << testing::PrintToString(c.f) << testing::PrintToString(c.b);
        EXPECT_EQ(c.f != c.b, !c.floatEqualsByte);
    }
    EXPECT_NE(engine::Color4B(1, 2, 3, 4), engine::Color4B(1, 2, 3, 5));
    EXPECT_NE(engine::Color3B(1, 2, 3), engine::Color3B(1, 2, 4));
}
