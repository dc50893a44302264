/*
 * Tests the random item draw and give calls against a small ItemList table that useItems writes
 * and loads into a fresh ItemInfoDM. Scripted draws pin each branch of the rule to an exact item,
 * a seeded run checks the shares over 10000 draws, and a table with no id from 101 to 299 must
 * still give item 200. held reads the saved ItemStockData record, so each check sees what reached
 * the disk.
 */
#include "game/data/ItemStock.h"

#include "game/data/ItemInfoDM.h"

#include "support/LogCapture.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

#include <map>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace
{

class ItemStockTest : public test::DataTest
{
protected:
    void useItems(std::initializer_list<int> ids)
    {
        // The empty first row and the id-less last row are never candidates; only the id rows are.
        ValueVector rows{Value(ValueMap())};
        for (int id : ids)
            rows.push_back(Value(test::row({{"shop_id", Value(id)}, {"name", Value("item")}})));
        rows.push_back(Value(test::row({{"name", Value("no id")}})));
        writeResourceTable("ItemList", ValueMap{{"arr", Value(rows)}});
        GameSettings::getInstance()->setItemInfoDM(ItemInfoDM::create());
    }

    int held(int id) { return readRecord("ItemStockData")[std::string("ItemID_") + std::to_string(id)].asInt(); }
};

TEST_F(ItemStockTest, ScriptedDrawsFollowTheRule)
{
    useItems({101, 102, 150, 300, 50});
    // Candidates are 101, 102, 150 (in table order); each loop draws the candidate, then 1-100.
    const uint32_t second = drawFor(1, 0, 2), third = drawFor(2, 0, 2);
    struct Case
    {
        std::vector<uint32_t> draws;
        int expected;
    };
    // Traced: 101 with roll 33 gives 200 and with roll 34 stays 101; 150 with roll 100 stays; 102
    // with roll 50 stays on float draw 0, while 0xFFFFFFFF starts another loop that lands on 150.
    const Case cases[] = {
        {{0, drawFor(33, 1, 100)}, 200},
        {{0, drawFor(34, 1, 100)}, 101},
        {{third, drawFor(100, 1, 100)}, 150},
        // 102 is kept only when the float draw is at most 10.
        {{second, drawFor(50, 1, 100), 0}, 102},
        {{second, drawFor(50, 1, 100), 0xFFFFFFFFu, third, drawFor(50, 1, 100)}, 150},
    };
    for (const Case& c : cases)
    {
        for (uint32_t d : c.draws)
            script({d});
        EXPECT_EQ(giveRandomItem(), c.expected);
        // Each case must use up exactly the draws it scripted.
        EXPECT_EQ(pendingDraws(), 0u);
    }
    // 200 came once (first case) and 150 twice (third and fifth cases).
    EXPECT_EQ(held(200), 1);
    EXPECT_EQ(held(150), 2);
}

TEST_F(ItemStockTest, SeededDrawsHaveTheirShares)
{
    useItems({101, 102, 103, 104, 105, 106, 107, 108, 109, 299});
    GSUtil::getInstance()->seedRandom(1234);
    std::map<int, int> counts;
    const int draws = 10000;
    for (int i = 0; i < draws; ++i)
        ++counts[drawRandomItem()];
    for (const auto& [id, count] : counts)
    {
        EXPECT_GE(id, 101);
        EXPECT_LE(id, 299);
    }
    // Each pass gives item 200 with 33 %; a pass repeats when the candidate ends in 2 and is turned down.
    const double repeat = 0.67 * (1.0 / 10.0) * 0.9;
    EXPECT_NEAR(counts[200], draws * 0.33 / (1.0 - repeat), 150);
    double others = 0;
    for (int id : {101, 103, 104, 105, 106, 107, 108, 109, 299})
        others += counts[id];
    EXPECT_NEAR(counts[102] / (others / 9.0), 0.1, 0.04);

    for (int i = 0; i < 5; ++i)
    {
        int given = giveRandomItem();
        EXPECT_GE(held(given), 1);
    }
}

TEST_F(ItemStockTest, NoDrawableItemGivesItemTwoHundred)
{
    useItems({50, 300});
    test::LogCapture log;
    EXPECT_EQ(giveRandomItem(), 200);
    EXPECT_EQ(held(200), 1);
    EXPECT_TRUE(log.contains("no item 101-299", engine::LogLevel::Warning));
}

} // namespace
