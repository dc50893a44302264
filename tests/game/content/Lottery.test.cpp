/*
 * Checks the creature lottery against its tables. For every aquarium, level and egg, the first
 * test runs seeded draws through TrevanidLastInfoDM::getRandomId, counts each call to the random
 * source, and compares the result with the level's list and with
 * TableValidator::reachableRarities. The second test pins reachableRarities for three fixed cases.
 * Both tests install a fresh ItemInfoDM in GameSettings before creating TrevanidLastInfoDM.
 */
#include "game/content/tables/TableValidator.h"
#include "game/data/AquariumInfoDM.h"
#include "game/data/ItemInfoDM.h"
#include "game/data/TrevanidLastInfoDM.h"

#include "tests/game/content/ContentFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>

namespace
{

using LotteryTest = test::ContentTest;

// Every aquarium, level and egg: the game's draw only gives creatures the level allows, each at a rarity the
// roll can reach there, and never has to draw a rarity again.
TEST_F(LotteryTest, SeededDrawsStayInTheLevelsList)
{
    GameSettings* settings = GameSettings::getInstance();
    settings->setItemInfoDM(ItemInfoDM::create());
    engine::RefPtr<TrevanidLastInfoDM> lastInfo(TrevanidLastInfoDM::create());
    engine::RefPtr<AquariumInfoDM> aquariums(AquariumInfoDM::create());

    // A fixed seed makes every run draw the same sequence. The generator is shared, so the
    // sequence carries on across reinstalled sources.
    auto generator = std::make_shared<std::mt19937>(20261213u);
    size_t draws = 0;
    // Reinstalls the random source as a callback that bumps draws on every call, so the test can
    // tell how many numbers one getRandomId call used.
    auto countDraws = [&]
    {
        GSUtil::getInstance()->setRandomSource(
            [generator, &draws]
            {
                ++draws;
                return static_cast<uint32_t>((*generator)());
            });
    };

    size_t worst = 0, total = 0;
    for (int aquarium = 0; aquarium < 4; ++aquarium)
    {
        for (int level = 1; level <= 10; ++level)
        {
            std::set<int> excluded;
            const engine::ValueVector list = aquariums->getTrevanidList(aquarium, level);
            for (const engine::Value& number : list)
                excluded.insert(number.asInt() - 1);
            for (int egg : {0, 100, 101, 102, 103, 104})
            {
                const std::set<int> reachable =
                    content::TableValidator::reachableRarities(*lastInfo, aquarium, level, egg);
                // getRandomId takes no aquarium argument, so the aquarium goes into GameSettings
                // before each batch of draws.
                settings->setAquariumNo(aquarium);
                countDraws();
                for (int i = 0; i < 40; ++i)
                {
                    const size_t before = draws;
                    const int id = lastInfo->getRandomId(level, egg, list);
                    // One draw picks the creature; the others are rarity draws.
                    const size_t rarityDraws = draws - before - 1;
                    // worst keeps the most rarity draws any single call used.
                    worst = std::max(worst, rarityDraws);
                    ++total;
                    ASSERT_GE(id, 0);
                    EXPECT_FALSE(excluded.count(id)) << aquarium << "/" << level << "/" << egg << ": " << id;
                    EXPECT_LE(rarityDraws, 10u);
                    const int rarity = lastInfo->getInfoById(id).at("rareLv").asInt();
                    EXPECT_TRUE(reachable.count(rarity)) << aquarium << "/" << level << "/" << egg << ": " << rarity;
                }
            }
        }
    }
    // A maximum of exactly one means no call repeated its rarity draw, while the EXPECT_LE above
    // only bounds it at ten.
    EXPECT_EQ(worst, 1u) << "a rarity had to be drawn again";
    // 4 aquariums x 10 levels x 6 eggs x 40 draws = 9600, which confirms every loop ran to the
    // end.
    EXPECT_EQ(total, 4u * 10u * 6u * 40u);
}

TEST_F(LotteryTest, ReachableRaritiesFollowTheEggAndAquarium)
{
    GameSettings::getInstance()->setItemInfoDM(ItemInfoDM::create());
    engine::RefPtr<TrevanidLastInfoDM> lastInfo(TrevanidLastInfoDM::create());
    // Without corrections the first aquarium never gives the rarest; the star egg makes it possible.
    EXPECT_EQ(content::TableValidator::reachableRarities(*lastInfo, 0, 1, 100), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(content::TableValidator::reachableRarities(*lastInfo, 0, 1, 104), (std::set<int>{1, 2, 3, 4}));
    // The last aquarium at level 10 reaches all four rarities even with egg 0.
    EXPECT_EQ(content::TableValidator::reachableRarities(*lastInfo, 3, 10, 0), (std::set<int>{1, 2, 3, 4}));
}

} // namespace
