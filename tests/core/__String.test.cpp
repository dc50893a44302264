/*
 * Tests __String: reading ints, floats and booleans from its text, formatted creation with its
 * output limit, number parsing under a decimal-comma locale, byte-wise equality, and cloning.
 * Strings from create, createWithFormat and clone land in the current pool, which TearDown clears
 * after each test.
 */
#include "engine/core/__String.h"

#include "engine/core/PoolManager.h"
#include "engine/core/__Integer.h"

#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class StringTest : public ::testing::Test
{
protected:
    void TearDown() override { engine::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

} // namespace

TEST_F(StringTest, NumberAndBoolReadings)
{
    struct Case
    {
        const char* text;
        int intValue;
        float floatValue;
        bool boolValue;
    };
    // In these cases boolValue is false only for "false", "0" and empty text, so "FALSE" and "yes"
    // read as true. Number readings take the leading numeric part: " 8x" gives 8, "12.7" gives int
    // 12, and float keeps about seven significant digits.
    const Case cases[] = {
        {"true", 0, 0.0f, true},
        {"1", 1, 1.0f, true},
        {"yes", 0, 0.0f, true},
        {"FALSE", 0, 0.0f, true},
        {"false", 0, 0.0f, false},
        {"0", 0, 0.0f, false},
        {"", 0, 0.0f, false},
        {"12.7", 12, 12.7f, true},
        {"-3.5", -3, -3.5f, true},
        {" 8x", 8, 8.0f, true},
        {"1.123456789", 1, 1.1234567f, true},
    };
    for (const Case& c : cases)
    {
        engine::__String* s = engine::__String::create(c.text);
        EXPECT_EQ(s->intValue(), c.intValue) << c.text;
        EXPECT_FLOAT_EQ(s->floatValue(), c.floatValue) << c.text;
        EXPECT_EQ(s->boolValue(), c.boolValue) << c.text;
        // length counts bytes of the stored text, so it equals the input's size.
        EXPECT_EQ(s->length(), static_cast<int>(std::string(c.text).size()));
    }
}

TEST_F(StringTest, CreateWithFormatCutsLongOutput)
{
    engine::__String* s = engine::__String::createWithFormat("%s_%d", "BonusInfoFlgKey", 4);
    EXPECT_STREQ(s->getCString(), "BonusInfoFlgKey_4");
    // The pool holds the only reference, as the contains check confirms.
    EXPECT_EQ(s->getReferenceCount(), 1u);
    EXPECT_TRUE(engine::PoolManager::getInstance()->getCurrentPool()->contains(s));

    std::string big(150000, 'y');
    engine::__String* cut = engine::__String::createWithFormat("%s", big.c_str());
    // 150000 characters exceed the formatting limit, so the text is cut to 102399.
    EXPECT_EQ(cut->length(), 102399);
}

TEST_F(StringTest, FormattedNumbersReadBackInADecimalCommaLocale)
{
    // Switches the process to a decimal-comma locale for the test's duration. Both formatting and
    // floatValue must still use a point.
    test::DecimalCommaLocale locale;
    if (!locale.isActive())
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    engine::__String* s = engine::__String::createWithFormat("%f", 2.5);
    EXPECT_STREQ(s->getCString(), "2.500000");
    EXPECT_FLOAT_EQ(s->floatValue(), 2.5f);
}

TEST_F(StringTest, IsEqualComparesBytes)
{
    // The embedded NUL makes these strings compare over all their bytes, so "a" is not equal to
    // them. A non-string and null also compare unequal.
    engine::__String a(std::string("a\0b", 3));
    engine::__String same(std::string("a\0b", 3));
    engine::__String prefix("a");
    engine::__Integer number(1);
    EXPECT_TRUE(a.isEqual(&same));
    EXPECT_FALSE(a.isEqual(&prefix));
    EXPECT_FALSE(a.isEqual(&number));
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST_F(StringTest, CloneIsANewAutoreleasedString)
{
    engine::__String original("text");
    // The clone is a distinct string in the pool. The test does not release it, because TearDown
    // clears the pool.
    engine::__String* copy = original.clone();
    EXPECT_NE(copy, &original);
    EXPECT_STREQ(copy->getCString(), "text");
    EXPECT_TRUE(engine::PoolManager::getInstance()->getCurrentPool()->contains(copy));
}
