/*
 * Checks GoldCount, which moves a shown gold value toward a target one step per frame, and the
 * static ShopScene helpers that format gold, adjust price texts for display, read an item's price
 * and parse the cached price list. These run without a scene, each on values built inline.
 */
#include "game/screens/shop/GoldCount.h"
#include "game/screens/shop/ShopScene.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace
{

/// The label texts of a whole run, one a frame.
std::vector<int> run(GoldCount count)
{
    std::vector<int> shown;
    // run takes the count by value and stops at 2000 frames, so a count that never ends fails the
    // frame check instead of hanging.
    while (count.tick() && shown.size() < 2000)
        shown.push_back(count.now);
    return shown;
}

struct CountCase
{
    const char* name;
    GoldCount count;
    int step;
    size_t frames;
    int last;
};

TEST(GoldCountTest, StepsAreATwentiethAtLeastOneAndEndOnTheTarget)
{
    // The step is a twentieth of the distance, truncated, with 1 as the minimum. Spending 10 gives
    // 0, raised to 1, so it takes 10 frames. Spending 150 gives 7, and 150/7 is about 21.4, so it
    // takes 22 frames with the last step cut short at 850. Adding 5000 gives a step of 250 over 20
    // frames. At the cap there is no distance, so no frames run.
    const CountCase cases[] = {
        {"spend 10", GoldCount::down(100, 10), 1, 10, 90},
        {"spend 150", GoldCount::down(1000, 150), 7, 22, 850},
        {"spend 20000", GoldCount::down(30000, 20000), 1000, 20, 10000},
        {"pack 5000 below the cap", GoldCount::up(994999, 999999), 250, 20, 999999},
        {"at the cap", GoldCount::up(999999, 999999), 1, 0, 999999},
        {"1300 pack", GoldCount::up(0, 1300), 65, 20, 1300},
        {"3 gold", GoldCount::up(0, 3), 1, 3, 3},
    };
    for (const CountCase& c : cases)
    {
        EXPECT_EQ(c.count.step, c.step) << c.name;
        const std::vector<int> shown = run(c.count);
        EXPECT_EQ(shown.size(), c.frames) << c.name;
        // When no frame ran, the value it stays at is the starting one.
        EXPECT_EQ(shown.empty() ? c.count.now : shown.back(), c.last) << c.name;
        // No frame may move further than one step, including the shortened last step.
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_LE(std::abs(shown[i] - shown[i - 1]), c.step) << c.name;
    }
}

TEST(GoldCountTest, GoldTextGroupsThousands)
{
    EXPECT_EQ(ShopScene::goldText(0), "0G");
    EXPECT_EQ(ShopScene::goldText(1000), "1,000G");
    EXPECT_EQ(ShopScene::goldText(999999), "999,999G");
}

TEST(ShopPriceTest, ANarrowNoBreakSpaceIsShownAsANoBreakSpace)
{
    // U+202F is replaced by U+00A0 wherever it occurs, and a text without it, such as the
    // fullwidth yen price, is returned unchanged.
    EXPECT_EQ(ShopScene::displayPrice("1\u202f099,99\u202f\u20ac"), "1\u00a0099,99\u00a0\u20ac");
    EXPECT_EQ(ShopScene::displayPrice("\uffe5120"), "\uffe5120");
}

struct PriceCase
{
    const char* name;
    engine::ValueMap row;
    bool sold;
    int price;
};

TEST(ShopPriceTest, OnlyWholeNumbersFromZeroToTheCapAreSold)
{
    using engine::Value;
    // The cases accept whole numbers from 0 to 999999 given as an int, as digit-only text or as a
    // whole double, and a missing money field reads as 0. They reject a negative value, a value
    // over the cap, a fraction, signed text, text with letters and a map.
    const PriceCase cases[] = {
        {"integer", {{"money", Value(1500)}}, true, 1500},
        {"zero", {{"money", Value(0)}}, true, 0},
        {"missing", {{"name", Value("x")}}, true, 0},
        {"cap", {{"money", Value(999999)}}, true, 999999},
        {"text digits", {{"money", Value("300")}}, true, 300},
        {"whole double", {{"money", Value(120.0)}}, true, 120},
        {"negative", {{"money", Value(-500)}}, false, 0},
        {"over the cap", {{"money", Value(1000000)}}, false, 0},
        {"fraction", {{"money", Value(12.5)}}, false, 0},
        {"text with sign", {{"money", Value("-3")}}, false, 0},
        {"text with letters", {{"money", Value("12a")}}, false, 0},
        {"map", {{"money", Value(engine::ValueMap{})}}, false, 0},
    };
    for (const PriceCase& c : cases)
    {
        // The output starts at -7 and is checked only when the row is sold.
        int price = -7;
        EXPECT_EQ(ShopScene::readPrice(c.row, price), c.sold) << c.name;
        if (c.sold)
        {
            EXPECT_EQ(price, c.price) << c.name;
        }
    }
}

TEST(ShopPriceTest, PriceListTextReadsItsNumbersInTheCLocale)
{
    // A comma-decimal locale must not change how "0.99" reads.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    test::LogCapture log;
    // Records are separated by '@' and each holds a display text, '$', then a number. The empty
    // record between "@@" produces nothing, while "broken" and "x$12abc" are each logged as
    // skipped.
    const auto records = ShopScene::parsePriceList("USD 0.99$0.99@@1,09 €$1.09@broken@￥120$120@x$12abc");
    // The locale is restored before any ASSERT can return early, so a failure does not leave the
    // process in the German locale.
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_EQ(records.size(), 3u) << (german ? "de_DE" : "C");
    EXPECT_EQ(records[0].first, "USD 0.99");
    EXPECT_FLOAT_EQ(records[0].second, 0.99f);
    EXPECT_EQ(records[1].first, "1,09 €");
    EXPECT_FLOAT_EQ(records[1].second, 1.09f);
    EXPECT_EQ(records[2].first, "￥120");
    EXPECT_FLOAT_EQ(records[2].second, 120.0f);
    EXPECT_EQ(log.count("skipped"), 2u);
    EXPECT_TRUE(log.contains("price record 'broken'", engine::LogLevel::Warning));
}

} // namespace
