/*
 * Tests the game's data-table readers by writing small tables through the DataTest fixture and
 * checking what each reader returns and logs: the rarity lottery with and without item
 * corrections, random creature picks, first-match row lookups, aquarium and experience lookups,
 * and the fallback from a downloaded table to the bundled one. The fixture's helpers write tables
 * and script random draws. Each reader is created after its table is written so it sees that data.
 * LogCapture counts warnings and errors so the tests can prove a failure was reported, and
 * reported only once.
 */
#include "engine/core/PropertyList.h"

#include "game/data/AquariumInfoDM.h"
#include "game/data/ExpDM.h"
#include "game/data/ItemInfoDM.h"
#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidInfoDM.h"
#include "game/data/TrevanidLastInfoDM.h"

#include "support/DecimalCommaLocale.h"
#include "support/LogCapture.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using test::row;

namespace
{

class CreatureTablesTest : public test::DataTest
{
protected:
    void SetUp() override
    {
        // The base fixture must set up first, because the table written next goes through its
        // files.
        test::DataTest::SetUp();
        // The game ships this table: rarity rolls read it even when a test needs no creatures.
        useCreatures({});
    }

    // Writes an ItemList with a row for `id` carrying the given corrections, plus a plain row for
    // shop 1, then hands a fresh ItemInfoDM to the settings.
    void useItem(int id, ValueVector hosei)
    {
        writeResourceTable(
            "ItemList",
            ValueMap{{"arr", Value(ValueVector{Value(row({{"shop_id", Value(id)}, {"hosei", Value(hosei)}})),
                                               Value(row({{"shop_id", Value(1)}}))})}});
        // The settings hold their own item table, so without this the lottery would still read the
        // previous ItemList.
        GameSettings::getInstance()->setItemInfoDM(ItemInfoDM::create());
    }

    void useCreatures(std::initializer_list<std::pair<int, int>> idAndRarity)
    {
        // Row 0 is left as an empty map, as in the other tables these tests write.
        ValueVector rows{Value(ValueMap())};
        for (const auto& [id, rarity] : idAndRarity)
        {
            ValueMap fields{{"id", Value(id)}, {"type", Value(id + 100)}};
            // A rarity of 0 or less leaves `rareLv` out entirely, so that row has no rarity;
            // creature 6 in RandomIdSkipsExcludedCreatures is written this way.
            if (rarity > 0)
                fields["rareLv"] = Value(rarity);
            rows.push_back(Value(fields));
        }
        writeResourceTable("TrevanidLastInfo", ValueMap{{"status", Value(rows)}});
    }

    // The rarity for roll r at `level` in `aquarium` with `item`.
    int rarityFor(int aquarium, int level, int r, int item = 0)
    {
        GameSettings::getInstance()->setAquariumNo(aquarium);
        // The draw span shrinks by a tenth per level past 1, truncated each time: level 3 gives
        // 1000, 900, then 810; level 6 goes on to 729, 656 and 590, the spans the case comments
        // below use.
        int range = 1000;
        for (int l = 2; l <= level; ++l)
            range = static_cast<int>(range * 0.9);
        // Only one draw is scripted, so the lottery must roll exactly once for this to hold.
        script({drawFor(r, 1, range)});
        return TrevanidLastInfoDM::create()->lotteryRareLv(level, item);
    }
};

TEST_F(CreatureTablesTest, LotteryRollsKeepOneDecimal)
{
    struct Case
    {
        int aquarium, level, r, expected;
    };
    const Case cases[] = {
        // Aquarium 1 without corrections: 0.5 -> 4, 0.6 -> 3, 1.0 -> 3, 1.1 -> 2, 2.5 -> 2, 2.6 -> 1.
        {1, 1, 5, 4},
        {1, 1, 6, 3},
        {1, 1, 10, 3},
        {1, 1, 11, 2},
        {1, 1, 25, 2},
        {1, 1, 26, 1},
        // Level 3 has a range of 810: 8 / 810 prints as 1.0.
        {1, 3, 8, 3},
        {2, 3, 8, 4},
        // Level 6 (590): 15 / 590 = 2.54 prints as 2.5, which aquarium 1 still counts as rarity 2.
        {1, 6, 15, 2},
        {1, 6, 16, 1},
        // Aquarium 0 never gives rarity 4; aquarium 3 does up to 3.0.
        {0, 1, 1, 3},
        {3, 1, 30, 4},
        {3, 1, 31, 3},
        {3, 1, 70, 2},
        {3, 1, 71, 1},
        // Any other aquarium number: always the commonest.
        {4, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(rarityFor(c.aquarium, c.level, c.r), c.expected)
            << "aquarium " << c.aquarium << " level " << c.level << " r " << c.r;
    }

    // Runs two edge cases again under a comma-decimal locale, when one can be made active, so that
    // reading back the one-decimal roll cannot depend on the locale.
    test::DecimalCommaLocale comma;
    if (comma.isActive())
    {
        // A comma would read "2,6" back as 2 and "1,1" as 1.
        EXPECT_EQ(rarityFor(1, 1, 26), 1);
        EXPECT_EQ(rarityFor(1, 1, 11), 2);
    }
}

TEST_F(CreatureTablesTest, ItemCorrectionsShiftTheThresholds)
{
    // With a span of 1000 the roll is r/10 percent; these corrections put the 4/3 edge at 2.0, the
    // 3/2 edge at 5.5 and the 2/1 edge at 11.5, as the cases show.
    useItem(120, ValueVector{Value(0), Value(10), Value(5), Value(2)});
    const std::pair<int, int> cases[] = {{20, 4}, {21, 3}, {55, 3}, {56, 2}, {115, 2}, {116, 1}};
    for (const auto& [r, expected] : cases)
        EXPECT_EQ(rarityFor(0, 1, r, 120), expected) << r;

    // Missing entries count 0; an item without a row has no corrections.
    useItem(121, ValueVector{Value(0), Value(10)});
    // Only two corrections are given, so the last two count as 0, yet the 3/2 edge still moves
    // past 11.5.
    EXPECT_EQ(rarityFor(0, 1, 5, 121), 3);
    EXPECT_EQ(rarityFor(0, 1, 115, 121), 2);
    // Item 999 has no ItemList row; at aquarium 0 a 2.0 roll then falls to the commonest rarity.
    EXPECT_EQ(rarityFor(0, 1, 20, 999), 1);
}

TEST_F(CreatureTablesTest, RandomIdSkipsExcludedCreatures)
{
    // Creature 6 has no `rareLv`, so it is never a rarity-1 candidate.
    useCreatures({{3, 1}, {8, 1}, {5, 1}, {6, 0}});
    GameSettings::getInstance()->setAquariumNo(0);
    TrevanidLastInfoDM* table = TrevanidLastInfoDM::create();
    GSUtil::getInstance()->seedRandom(9);
    // With seed 9 all fifty draws give creature 5, so the other rows never come out under this
    // exclusion list.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(table->getRandomId(1, 0, ValueVector{Value(4), Value(9)}), 5);
}

TEST_F(CreatureTablesTest, RandomIdRedrawsThenFallsBackToTheCommonestRarityWithACandidate)
{
    useCreatures({{11, 2}, {12, 3}});
    GameSettings::getInstance()->setAquariumNo(0);
    TrevanidLastInfoDM* table = TrevanidLastInfoDM::create();

    // A roll of 1 first (rarity 1: nothing), then 0.5 (rarity 3: creature 12).
    script({drawFor(1000, 1, 1000), drawFor(5, 1, 1000), 0});
    EXPECT_EQ(table->getRandomId(1, 0, {}), 12);
    EXPECT_EQ(pendingDraws(), 0u);

    // Nine draws of rarity 1 find nothing; rarity 2 is the commonest with a candidate.
    for (int i = 0; i < 9; ++i)
        script({drawFor(1000, 1, 1000)});
    // Each of the nine scripted draws gives rarity 1, for which no creature exists; the pick then
    // falls back to rarity 2, the commonest one with a candidate.
    EXPECT_EQ(table->getRandomId(1, 0, {}), 11);

    test::LogCapture log;
    // No candidate is left under this exclusion list, so the result is -1 and a warning is logged.
    EXPECT_EQ(table->getRandomId(1, 0, ValueVector{Value(12), Value(13)}), -1);
    EXPECT_TRUE(log.contains("no creature to draw", engine::LogLevel::Warning));
}

TEST_F(CreatureTablesTest, RowLookupsTakeTheFirstMatch)
{
    writeResourceTable("TrevanidItem",
                       ValueMap{{"status", Value(ValueVector{
                                               Value(ValueMap()),
                                               Value(row({{"typeno", Value("7")}, {"name", Value("a")}})),
                                               Value(row({{"typeno", Value(7)}, {"name", Value("b")}})),
                                           })}});
    writeResourceTable("TrevanidInfo",
                       ValueMap{{"status", Value(ValueVector{Value(row({{"id", Value(2)}, {"next_id", Value(3)}}))})}});
    // The string "7" counts as a match for 7, so the row named "a" wins over the integer row after
    // it.
    EXPECT_EQ(TrevanidDM::create()->getInfoByTypeno(7).at("name"), Value("a"));
    EXPECT_TRUE(TrevanidDM::create()->getInfoByTypeno(8).empty());
    EXPECT_EQ(TrevanidInfoDM::create()->getInfoById(2).at("next_id"), Value(3));
    EXPECT_TRUE(TrevanidInfoDM::create()->getInfoById(0).empty());
}

TEST_F(CreatureTablesTest, ItemRowsTakeTheFirstMatch)
{
    writeResourceTable("ItemList", ValueMap{{"arr", Value(ValueVector{
                                                        Value(ValueMap()),
                                                        Value(row({{"shop_id", Value("150")}, {"name", Value("a")}})),
                                                        Value(row({{"shop_id", Value(150)}, {"name", Value("b")}})),
                                                    })}});
    ItemInfoDM* items = ItemInfoDM::create();
    // As with typeno, the string shop id "150" matches first; getItemList still returns all three
    // rows, the empty one included.
    EXPECT_EQ(items->getItemInfo(150).at("name"), Value("a"));
    EXPECT_TRUE(items->getItemInfo(151).empty());
    EXPECT_EQ(items->getItemList().at("arr").asValueVector().size(), 3u);
}

// Aquarium a (from 0) gets max 10 + a and one creature, a + 1; level l (from 0) gets point 100(l +
// 1), time l + 0.5, and mazeru 0.256 at the first level, 0.1 at the rest.
ValueMap aquariumTable(size_t aquariums, size_t levels)
{
    ValueVector info;
    for (size_t a = 0; a < aquariums; ++a)
    {
        ValueVector exp;
        for (size_t l = 0; l < levels; ++l)
            exp.push_back(Value(row({{"point", Value(static_cast<int>(100 * (l + 1)))},
                                     {"time", Value(static_cast<double>(l) + 0.5)},
                                     {"mazeru", Value(l == 0 ? 0.256 : 0.1)},
                                     {"trevanid", Value(ValueVector{Value(static_cast<int>(a + 1))})}})));
        info.push_back(Value(row({{"max", Value(static_cast<int>(10 + a))}, {"exp", Value(exp)}})));
    }
    return ValueMap{{"info", Value(info)}};
}

TEST_F(CreatureTablesTest, AquariumLookups)
{
    writeResourceTable("AquariumInfo", aquariumTable(4, 10));
    AquariumInfoDM* table = AquariumInfoDM::create();
    // Aquarium indexes count from 0 but levels from 1: getPoint(1, 3) reads l = 2, giving 300, and
    // time 2.5.
    EXPECT_EQ(table->getMax(2), 12);
    EXPECT_EQ(table->getPoint(1, 3), 300);
    EXPECT_FLOAT_EQ(table->getTime(1, 3), 2.5f);
    // The first level's 0.256 comes back as 0.26.
    EXPECT_FLOAT_EQ(table->getMazeru(0, 1), 0.26f);
    EXPECT_FLOAT_EQ(table->getMazeru(0, 2), 0.1f);
    EXPECT_EQ(table->getTrevanidList(3, 1), (ValueVector{Value(4)}));
    EXPECT_EQ(table->getAquariumInfo(0).at("max"), Value(10));
    {
        test::DecimalCommaLocale comma;
        if (comma.isActive())
        {
            EXPECT_FLOAT_EQ(table->getMazeru(0, 1), 0.26f);
        }
    }

    // Out-of-range aquariums or levels give an empty map, an empty list or 0, and six problems are
    // logged across these five calls.
    test::LogCapture log;
    EXPECT_TRUE(table->getAquariumInfo(4).empty());
    EXPECT_EQ(table->getMax(-1), 0);
    EXPECT_EQ(table->getPoint(0, 11), 0);
    EXPECT_EQ(table->getPoint(0, 0), 0);
    EXPECT_TRUE(table->getTrevanidList(5, 1).empty());
    EXPECT_EQ(log.problems().size(), 6u);
}

TEST_F(CreatureTablesTest, ExpReadsTheChaptersRow)
{
    ValueVector rows;
    for (int n = 1; n <= 3; ++n)
        rows.push_back(Value(row({{"story" + std::to_string(n), Value(n * 1000)}})));
    writeResourceTable("EXP", ValueMap{{"exp", Value(rows)}});
    ExpDM* table = ExpDM::create();
    EXPECT_EQ(table->getExp(3), 3000);
    EXPECT_EQ(table->getExp(1), 1000);
    test::LogCapture log;
    EXPECT_EQ(table->getExp(0), 0);
    EXPECT_EQ(table->getExp(4), 0);
    EXPECT_EQ(log.problems().size(), 2u);
}

// A table, a good copy of it (with a marker row) and damaged copies.
struct Downloadable
{
    const char* name;
    ValueMap bundled;
    ValueMap good;
    std::vector<std::string> damaged;
    std::function<bool()> readsGood;
};

std::string xmlOf(const ValueMap& map)
{
    std::string out;
    engine::PropertyList::toXml(Value(map), out);
    return out;
}

TEST_F(CreatureTablesTest, GoodDownloadedCopiesReplaceTablesAndBadOnesFallBack)
{
    // Builds a table whose only row has `field` set to `value` and a "mark" field of "x".
    auto rowsUnder = [](const char* root, const char* field, int value) {
        return ValueMap{{root, Value(ValueVector{Value(row({{field, Value(value)}, {"mark", Value("x")}}))})}};
    };
    const ValueMap fullAquarium = aquariumTable(4, 10);
    ValueMap goodAquarium = fullAquarium;
    // Only aquarium 0's max differs (99), which is what AquariumInfo's `readsGood` checks.
    goodAquarium["info"].asValueVector()[0].asValueMap()["max"] = Value(99);
    std::vector<Downloadable> tables = {
        {"ItemList",
         rowsUnder("arr", "shop_id", 1),
         rowsUnder("arr", "shop_id", 2),
         {},
         [] { return !ItemInfoDM::create()->getItemInfo(2).empty() && ItemInfoDM::create()->getItemInfo(1).empty(); }},
        {"TrevanidItem",
         rowsUnder("status", "typeno", 1),
         rowsUnder("status", "typeno", 2),
         {},
         [] { return !TrevanidDM::create()->getInfoByTypeno(2).empty(); }},
        {"TrevanidLastInfo",
         rowsUnder("status", "id", 1),
         rowsUnder("status", "id", 2),
         {},
         [] { return !TrevanidLastInfoDM::create()->getInfoById(2).empty(); }},
        {"TrevanidInfo",
         rowsUnder("status", "id", 1),
         rowsUnder("status", "id", 2),
         {},
         [] { return !TrevanidInfoDM::create()->getInfoById(2).empty(); }},
        {"AquariumInfo",
         fullAquarium,
         goodAquarium,
         {xmlOf(aquariumTable(3, 10)), xmlOf(aquariumTable(4, 9)), xmlOf(aquariumTable(5, 10))},
         [] { return AquariumInfoDM::create()->getMax(0) == 99; }},
    };
    for (Downloadable& table : tables)
    {
        const std::string goodXml = xmlOf(table.good);
        // Every table also gets these damaged copies: half of the good XML, a map without the
        // table's root, rows lacking the key field, and an empty file.
        table.damaged.push_back(goodXml.substr(0, goodXml.size() / 2));
        table.damaged.push_back(xmlOf(ValueMap{{"other", Value(1)}}));
        // Picks "arr" for ItemList and "status" otherwise; AquariumInfo's root is "info", so its
        // copy is damaged for a second reason.
        table.damaged.push_back(xmlOf(rowsUnder(table.name[0] == 'I' ? "arr" : "status", "wrong", 2)));
        table.damaged.push_back("");
        writeResourceTable(table.name, table.bundled);

        writeBytes(downloadedPath(table.name), goodXml);
        {
            test::LogCapture log;
            EXPECT_TRUE(table.readsGood()) << table.name;
            EXPECT_TRUE(log.problems().empty()) << table.name;
        }
        for (const std::string& bytes : table.damaged)
        {
            writeBytes(downloadedPath(table.name), bytes);
            test::LogCapture log;
            EXPECT_FALSE(table.readsGood()) << table.name << ": " << bytes.substr(0, 80);
            EXPECT_TRUE(log.contains("using the bundled table", engine::LogLevel::Warning)) << table.name;
        }
        // The downloaded copy is removed so it does not outlast this table's checks.
        std::filesystem::remove(downloadedPath(table.name));
    }
}

} // namespace
