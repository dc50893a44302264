/*
 * Tests engine::StringUtils: UTF-8 and UTF-16 conversion in both directions, the space and CJK
 * character tests, and format. The conversion tests are tables of named cases. On success the
 * output is replaced. On ill-formed UTF-8 the function returns false and leaves the output
 * untouched, while a failed UTF-16 conversion leaves it empty. format is checked for cutting long
 * output and for writing a decimal point under a locale that uses a comma.
 */
#include "engine/core/StringUtils.h"

#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace su = engine::StringUtils;

TEST(StringUtils, Utf8ToUtf16WellFormedCases)
{
    struct Case
    {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // The cases cover each encoded length, the edges next to the surrogate range and the top code
    // point, and an embedded NUL, where conversion stops.
    const Case cases[] = {
        {"ascii", "Ab", u"Ab"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"lowest two-byte lead", "\xC2\x80", u"\u0080"},
        {"three bytes E0", "\xE0\xA0\x80", u"\u0800"},
        {"three bytes", "\xE3\x81\x82", u"\u3042"},
        {"last below surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"above surrogates", "\xEE\x80\x80", u"\uE000"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"F1", "\xF1\x80\x80\x80", u"\U00040000"},
        {"max code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"mixed", "a\xC3\xA9\xF0\x9F\x98\x80z", u"a\u00E9\U0001F600z"},
        {"stops at NUL", std::string("ab\0cd", 5), u"ab"},
    };
    for (const Case& c : cases)
    {
        // The output starts non-empty, so each case proves it is replaced rather than appended to.
        std::u16string out = u"previous";
        EXPECT_TRUE(su::UTF8ToUTF16(c.utf8, out)) << c.name;
        EXPECT_EQ(out, c.utf16) << c.name;
    }
    // A code point above U+FFFF becomes a surrogate pair, so the expected strings hold two units
    // for it.
    EXPECT_EQ(u"\U0001F600", (std::u16string{0xD83D, 0xDE00}));
}

TEST(StringUtils, Utf8ToUtf16IllFormedCasesFailAndKeepOutput)
{
    struct Case
    {
        const char* name;
        std::string utf8;
    };
    // Covers overlong forms, encoded surrogates, values past the top code point, lead bytes that
    // never start a sequence, and stray, truncated or wrong continuation bytes.
    const Case cases[] = {
        {"overlong three bytes", "\xE0\x80\x80"},
        {"overlong two bytes C0", "\xC0\xAF"},
        {"overlong two bytes C1", "\xC1\xBF"},
        {"overlong four bytes", "\xF0\x80\x80\x80"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"encoded low surrogate", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead F5", "\xF5\x80\x80\x80"},
        {"lead FF", "\xFF"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80"},
        {"six-byte lead", "\xFC\x84\x80\x80\x80\x80"},
        {"lone continuation", "a\x80"},
        {"truncated two bytes at end", "ab\xC3"},
        {"truncated four bytes", "\xF0\x9F\x98"},
        {"bad continuation", "\xC3\x41"},
        {"bad third byte", "\xE3\x81\x41"},
    };
    for (const Case& c : cases)
    {
        std::u16string out = u"unchanged";
        EXPECT_FALSE(su::UTF8ToUTF16(c.utf8, out)) << c.name;
        EXPECT_EQ(out, u"unchanged") << c.name;
    }
}

TEST(StringUtils, EmptyInputsGiveEmptyOutputs)
{
    std::u16string wide = u"x";
    EXPECT_TRUE(su::UTF8ToUTF16("", wide));
    EXPECT_TRUE(wide.empty());
    std::string narrow = "x";
    EXPECT_TRUE(su::UTF16ToUTF8(u"", narrow));
    EXPECT_TRUE(narrow.empty());
}

TEST(StringUtils, Utf16ToUtf8Cases)
{
    struct Case
    {
        const char* name;
        std::u16string utf16;
        bool ok;
        std::string utf8;
    };
    // A leading byte-order mark is dropped. A swapped mark makes the remaining units be read with
    // their bytes swapped, pairs included. A high surrogate not followed by a low one fails, as
    // does a low surrogate alone.
    const Case cases[] = {
        {"ascii", u"Hi", true, "Hi"},
        {"two bytes", u"\u00E9", true, "\xC3\xA9"},
        {"three bytes", u"\u3042", true, "\xE3\x81\x82"},
        {"pair", u"\U0001F600", true, "\xF0\x9F\x98\x80"},
        {"byte-order mark", std::u16string{0xFEFF, 0x0041}, true, "A"},
        {"swapped byte order", std::u16string{0xFFFE, 0x4100}, true, "A"},
        {"swapped pair", std::u16string{0xFFFE, 0x3DD8, 0x00DE}, true, "\xF0\x9F\x98\x80"},
        {"lone high at end", std::u16string{0xD800}, false, ""},
        {"high then letter", std::u16string{0xD800, 0x0041}, false, ""},
        {"lone low", std::u16string{0x0041, 0xDC00}, false, ""},
    };
    for (const Case& c : cases)
    {
        std::string out = "previous";
        EXPECT_EQ(su::UTF16ToUTF8(c.utf16, out), c.ok) << c.name;
        EXPECT_EQ(out, c.utf8) << c.name;
    }
}

TEST(StringUtils, RoundTripKeepsEveryCodePointClass)
{
    // Converting to UTF-16 and back must reproduce the same bytes.
    const std::string text = "a\xC3\xA9\xE6\xB0\xB4\xF0\x9F\x90\x9F\xE3\x80\x80";
    std::u16string wide;
    ASSERT_TRUE(su::UTF8ToUTF16(text, wide));
    std::string back;
    ASSERT_TRUE(su::UTF16ToUTF8(wide, back));
    EXPECT_EQ(back, text);
}

TEST(StringUtils, SpaceAndCjkClasses)
{
    for (char16_t ch :
         {0x0009, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
        EXPECT_TRUE(su::isUnicodeSpace(ch)) << std::hex << int(ch);
    // Each negative sits next to an accepted value; for example, 0x0008 and 0x000E lie on either
    // side of the tested 0x0009 and 0x000D.
    for (char16_t ch : {0x0008, 0x000E, 0x0041, 0x200B, 0x3001, 0xFEFF})
        EXPECT_FALSE(su::isUnicodeSpace(ch)) << std::hex << int(ch);

    for (char16_t ch : {0x2E80, 0x2FDF, 0x2FF0, 0x3042, 0x4E00, 0x9FBF, 0xAC00, 0xD7AF, 0xF900, 0xFAFF, 0xFE30, 0xFE4F})
        EXPECT_TRUE(su::isCJKUnicode(ch)) << std::hex << int(ch);
    // Each negative is one step past the end of a tested range, for example 0x2E7F below 0x2E80
    // and 0x9FC0 above 0x9FBF.
    for (char16_t ch : {0x2E7F, 0x2FE0, 0x9FC0, 0xABFF, 0xD7B0, 0xFB00, 0xFE50, 0xFF01, 0x0041})
        EXPECT_FALSE(su::isCJKUnicode(ch)) << std::hex << int(ch);
}

TEST(StringUtils, FormatCutsAtTheBufferAndUsesADecimalPoint)
{
    EXPECT_EQ(su::format("%s_%d", "AquariumLevelKey", 3), "AquariumLevelKey_3");

    // The result is cut to 102399 characters instead of holding all 200000.
    std::string longText(200000, 'x');
    std::string cut = su::format("%s", longText.c_str());
    EXPECT_EQ(cut.size(), 102399u);

    test::DecimalCommaLocale locale;
    // Without the comma locale the check would prove nothing, so the test is skipped.
    if (!locale.isActive())
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    // Even under the comma locale, format must write 1.50 with a point.
    EXPECT_EQ(su::format("%.2f", 1.5), "1.50");
}
