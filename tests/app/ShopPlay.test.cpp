// A scripted play of the shop over the game's generated resources on a phone
// (the hd art), from the title (which loads the icon sheets): the three tabs,
// the confirmation panel, an item and an aquarium bought with gold, and a gold
// pack from the local store.
#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/renderer/Image.h"

#include "PlayRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

std::string shopSaves(const test::TempDir& dir)
{
    const fs::path saves = dir.file("saves");
    fs::create_directories(saves);
    const std::string prefix = (saves / engine::FileUtils::getBundleIdentifier()).string();
    EXPECT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile({{"MoneyKey", engine::Value("20000")},
                                                                       {"TutorialFlg", engine::Value("1")},
                                                                       {"TutorialMazeruFlg", engine::Value("1")}},
                                                                      prefix + ".GameData.svd"));
    return saves.string();
}

/// Pixels that differ between two screenshots inside a window-point box (PNG rows run top down).
int changedPixels(const std::string& a, const std::string& b, int left, int top, int right, int bottom)
{
    engine::RefPtr<engine::Image> first = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    engine::RefPtr<engine::Image> second = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    if (!first->initWithImageFile(a) || !second->initWithImageFile(b) || first->getWidth() != second->getWidth() ||
        first->getHeight() != second->getHeight())
        return -1;
    const int channels = first->getRenderFormat() == engine::Texture2D::PixelFormat::RGBA8888 ? 4 : 3;
    const float scale = static_cast<float>(first->getWidth()) / 320.0f;
    int count = 0;
    for (int y = static_cast<int>(top * scale); y < static_cast<int>(bottom * scale); ++y)
    {
        for (int x = static_cast<int>(left * scale); x < static_cast<int>(right * scale); ++x)
        {
            const size_t at = static_cast<size_t>(channels * (y * first->getWidth() + x));
            if (std::abs(first->getData()[at] - second->getData()[at]) > 24 ||
                std::abs(first->getData()[at + 1] - second->getData()[at + 1]) > 24)
                ++count;
        }
    }
    return count;
}

// Window points, origin lower left: tabs at y 498 (x 60, 160, 260), the first
// row of a list at y 441 (the next 77 lower), the panel's buy buttons at
// y 135, its close button at (294, 367), the popup's OK at (160, 150) and the
// packs' buy buttons at x 290.
const char* const kPlay = R"(# items, the panel, an item, an aquarium, a gold pack
expect-scene TitleScene 600
open ShopScene
expect-scene ShopScene 60
wait 30
screenshot items
tap 160 441
expect-sound Sound_Tap 0.2
wait 20
screenshot panel
tap 160 135
expect-sound Sound_Cash 0.2 3
wait 30
expect-save ItemStockData ItemID_101 1
expect-save GameData MoneyKey 19900
expect-text 19,900G 30
tap 294 367
expect-sound Sound_Cancel 0.2
tap 160 498
wait 5
tap 160 441
wait 20
tap 107 135
expect-sound Sound_Cash 0.2 3
wait 20
screenshot aquarium
expect-save AquariumData AquariumID_1 0
expect-save GameData MoneyKey 18400
tap 160 150
wait 10
tap 260 498
wait 30
screenshot gold
tap 290 287
expect-sound Sound_Cash 0.2 60
wait 40
expect-save GameData MoneyKey 19700
expect-text 19,700G 60
screenshot bought
)";

TEST(ShopPlay, TabsPanelItemAquariumAndAGoldPack)
{
    test::TempDir dir;
    const std::string saves = shopSaves(dir);
    const std::string script = dir.file("shop.play");
    std::ofstream(script) << kPlay;
    const std::string out = dir.file("out");
    std::string output;
    const int code = test::runPlay("--script " + script + " --out " + out + " --saves " + saves +
                                       " --seed 5 --local-time 2026-12-13T10:00",
                                   output);
    ASSERT_EQ(code, 0) << output;
    // The panel slid in over the list; the gold list replaced the aquariums.
    EXPECT_GT(changedPixels(out + "/items.png", out + "/panel.png", 20, 170, 300, 450), 5000);
    EXPECT_GT(changedPixels(out + "/aquarium.png", out + "/gold.png", 20, 100, 300, 300), 2000);
    // The pack's gold counted up in the header.
    EXPECT_GT(changedPixels(out + "/gold.png", out + "/bought.png", 190, 15, 320, 40), 0);
}

} // namespace
