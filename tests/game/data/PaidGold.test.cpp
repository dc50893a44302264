/*
 * Tests the gold each product id grants, and that a credit and its transaction record survive a
 * reload together. Ids must match the bundle identifier plus its suffix exactly; any other id
 * gives -1 and logs one error.
 */
#include "game/data/PaidGold.h"

#include "game/data/GameSettings.h"

#include "support/LogCapture.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

namespace
{

using PaidGoldTest = test::DataTest;

TEST_F(PaidGoldTest, GoldGoesByTheExactProductId)
{
    const std::string bundle = GSUtilIOS::getBundleIdentifier();
    const struct
    {
        std::string id;
        int gold;
    } cases[] = {
        {bundle + ".Consumable000", 200},  {bundle + ".Consumable001", 600},   {bundle + ".Consumable002", 1300},
        {bundle + ".Consumable003", 3000}, {bundle + ".Consumable004", 10000}, {bundle + ".NonConsumable000", 0},
    };
    for (const auto& each : cases)
        EXPECT_EQ(PaidGold::goldFor(each.id), each.gold) << each.id;
    EXPECT_EQ(PaidGold::consumableIds().size(), 5u);
    EXPECT_EQ(PaidGold::packIndex(bundle + ".Consumable003"), 3);

    test::LogCapture log;
    // A trailing space, another bundle, an unlisted pack and a missing bundle each give -1, so
    // four problems are logged.
    for (const std::string& id : {bundle + ".Consumable000 ", std::string("other.Consumable000"),
                                  bundle + ".Consumable005", std::string(".Consumable000")})
        EXPECT_EQ(PaidGold::goldFor(id), -1) << id;
    EXPECT_EQ(log.problems().size(), 4u);
    EXPECT_TRUE(
        log.contains("PaidGold: unknown product id 'other.Consumable000' grants no gold", engine::LogLevel::Error));
}

TEST_F(PaidGoldTest, CreditAndItsRecordReachTheDiskTogether)
{
    GameSettings::getInstance()->setMoney(999000);
    EXPECT_FALSE(PaidGold::isCredited("T1"));
    ASSERT_TRUE(PaidGold::credit("T1", "p", 3000));
    // 999000 plus 3000 is capped at 999999.
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 999999);

    // After the reload both the money and the T1 record come from disk.
    GameSettings::resetInstance();
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 999999);
    EXPECT_TRUE(PaidGold::isCredited("T1"));
    EXPECT_FALSE(PaidGold::isCredited("T2"));
}

} // namespace
