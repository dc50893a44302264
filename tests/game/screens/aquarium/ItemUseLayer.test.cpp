/*
 * Tests the item-use popup on a 320 x 480 screen. SetUp writes a two-row item list, a font, a
 * panel image and a sprite sheet into the test directory, then installs a counting PopupOpeners.
 * Each test opens the popup for an item number and reads the panel's labels, picture and use menu,
 * or taps at the button's computed centre. The taps show whether the button forwards a close, and
 * how often, at tutorial steps 5 and 0, and whether touches get past the popup. TearDown clears
 * the opener and destroys the cached singletons so no state carries into the next test.
 */
#include "game/screens/aquarium/ItemUseLayer.h"

#include "engine/core/FileUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

#include "game/data/GameSettings.h"
#include "game/screens/PopupOpeners.h"

#include "support/LogCapture.h"
#include "support/SheetFixtures.h"
#include "text/FontFixtures.h"
#include "ui/UiFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using engine::Color4B;
using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace
{

// Stands in for the real screen switcher: the popup's close tap only bumps `closes`, which the tap
// tests read back.
class CountingScreens : public PopupOpeners
{
public:
    void itemUseCloseTapped() override { ++closes; }
    int closes = 0;
};

// The popup over a 320 x 480 screen: a 290 x 300 panel from "pop_bg_sho.png", the "btn_tukau.png"
// (100 x 40) and "item_icon_202" / "item_icon_5" (100 x 100) frames from one sheet, two item rows.
class ItemUseLayerTest : public test::UiFixture
{
protected:
    engine::Size viewSize() const override { return engine::Size(320, 480); }

    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Points the engine's writable directory at a subfolder of the test directory, so anything
        // saved during the test stays there; TearDown unsets it only after the fixture is gone.
        setenv("ENGINE_WRITABLE_DIR", dir.file("documents").c_str(), 1);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        ValueMap growth{{"shop_id", Value(202)}, {"name", Value("Growth")}, {"description", Value("Grows all")}};
        ValueMap egg{{"shop_id", Value(5)}, {"name", Value("Egg")}, {"description", Value("One more")}};
        // Rows are keyed by shop_id, so numbers 202 and 5 find a row and 999 finds none.
        ASSERT_TRUE(files->writeValueMapToFile({{"arr", Value(engine::ValueVector{Value(growth), Value(egg)})}},
                                               dir.file("ItemList.plist")));
        // Drops FileUtils' cached entries so the plist just written is the one read.
        files->purgeCachedEntries();
        std::filesystem::create_directories(dir.file("fonts"));
        // The bundled test font is copied under the font file name the popup's labels ask for.
        std::filesystem::copy_file(test::kDejaVuSans, dir.file("fonts/GameSans-Heavy.ttf"));
        test::writeRgbaPng(dir.file("pop_bg_sho.png"), 290, 300, [](int, int) { return Color4B(255, 255, 255, 255); });
        test::writeRgbaPng(dir.file("sheet.png"), 256, 256, [](int, int) { return Color4B(0, 0, 255, 255); });
        ValueMap frames;
        // The three frames sit at distinct rects, so a test can tell which frame a sprite got from
        // its rect alone, e.g. (0, 50) marks item_icon_202.
        frames["btn_tukau.png"] = Value(test::sheetFrame("{{0,0},{100,40}}", "{0,0}", "{100,40}"));
        frames["item_icon_202"] = Value(test::sheetFrame("{{0,50},{100,100}}", "{0,0}", "{100,100}"));
        frames["item_icon_5"] = Value(test::sheetFrame("{{110,0},{100,100}}", "{0,0}", "{100,100}"));
        test::writePlist(dir.file("sheet.plist"), test::sheet(frames, 2, "sheet.png"));
        // Must come after the sheet is written; the frames go into the global cache that TearDown
        // destroys.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
        GameSettings::getInstance()->setSESound(false);
        // Step 5 is the state in which the use button forwards a close; the tutorial test resets
        // it to 0.
        GameSettings::getInstance()->setTutorialStep(5);
        PopupOpeners::set(&screens);
    }
    void TearDown() override
    {
        // The opener is cleared first so nothing reaches `screens` while the rest is torn down;
        // the singletons go before the base fixture, and the environment variable last.
        PopupOpeners::set(nullptr);
        engine::SpriteFrameCache::destroyInstance();
        GameSettings::resetInstance();
        engine::UserDefault::destroyInstance();
        UiFixture::TearDown();
        unsetenv("ENGINE_WRITABLE_DIR");
    }

    ItemUseLayer* open(int itemId)
    {
        // create takes a pointer to the number and only needs it during the call; a null pointer
        // makes it fail.
        ItemUseLayer* popup = ItemUseLayer::create(&itemId);
        if (popup)
            scene->addChild(popup, 50);
        frame();
        return popup;
    }

    std::vector<std::string> texts(ItemUseLayer* popup) const
    {
        std::vector<std::string> result;
        // Collects labels in child order, which the tests expect as name then description.
        for (engine::Node* child : popup->getBgSprite()->getChildren())
        {
            if (auto* label = dynamic_cast<engine::Label*>(child))
                result.push_back(label->getString());
        }
        return result;
    }

    engine::Sprite* picture(ItemUseLayer* popup) const
    {
        for (engine::Node* child : popup->getBgSprite()->getChildren())
        {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            // Labels are excluded explicitly, so the first plain sprite among the panel's children
            // is taken as the item picture; null if there is none.
            if (sprite && !dynamic_cast<engine::Label*>(child))
                return sprite;
        }
        return nullptr;
    }

    // The use button's centre on screen: the panel's lower left is (15, 90), the menu 48 points up.
    static constexpr float kButtonX = 160.0f;
    // Panel 290 x 300 centred at (160, 240) has its lower left at (15, 90); the menu at (145, 48)
    // inside it lands at 15 + 145 = 160 and 90 + 48 = 138.
    static constexpr float kButtonY = 90.0f + 48.0f;

    CountingScreens screens;
};

TEST_F(ItemUseLayerTest, ShowsTheItemsRowOnThePanel)
{
    ItemUseLayer* popup = open(202);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getItemId(), 202);
    EXPECT_EQ(popup->getBgSprite()->getPosition(), Vec2(160, 240));
    // 145 is half the panel's 290 width, so the menu is centred horizontally.
    EXPECT_EQ(popup->getUseMenu()->getPosition(), Vec2(145, 48));
    EXPECT_EQ(popup->getUseMenu()->getLocalZOrder(), 10);
    EXPECT_EQ(texts(popup), (std::vector<std::string>{"Growth", "Grows all"}));
    engine::Sprite* icon = picture(popup);
    ASSERT_NE(icon, nullptr);
    // The picture uses item_icon_202's frame.
    EXPECT_EQ(icon->getSpriteFrame()->getRect(), engine::Rect(0, 50, 100, 100));
}

TEST_F(ItemUseLayerTest, ThePictureIsTheTutorialItemsWhateverTheNumber)
{
    ItemUseLayer* popup = open(5);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(texts(popup), (std::vector<std::string>{"Egg", "One more"}));
    ASSERT_NE(picture(popup), nullptr);
    // Item 5 has its own frame at (110, 0), yet the picture is still the 202 frame.
    EXPECT_EQ(picture(popup)->getSpriteFrame()->getRect(), engine::Rect(0, 50, 100, 100));
}

TEST_F(ItemUseLayerTest, ANumberWithoutRowShowsEmptyLabels)
{
    ItemUseLayer* popup = open(999);
    ASSERT_NE(popup, nullptr);
    // A number with no row still builds the popup, with both labels empty; only a null pointer
    // fails, logging an error.
    EXPECT_EQ(texts(popup), (std::vector<std::string>{"", ""}));
    test::LogCapture log;
    EXPECT_EQ(ItemUseLayer::create(nullptr), nullptr);
    EXPECT_TRUE(log.contains("ItemUseLayer: no item number", engine::LogLevel::Error));
}

TEST_F(ItemUseLayerTest, ASecondTapOnTheUseButtonDoesNothing)
{
    ItemUseLayer* popup = open(202);
    ASSERT_NE(popup, nullptr);
    tap(kButtonX, kButtonY);
    EXPECT_EQ(screens.closes, 1);
    // The first tap forwards one close and the second adds none, so the button acts once.
    tap(kButtonX, kButtonY);
    EXPECT_EQ(screens.closes, 1);
}

TEST_F(ItemUseLayerTest, OutsideTheTutorialTheButtonOnlySounds)
{
    // At step 0 the button closes nothing, however many taps.
    GameSettings::getInstance()->setTutorialStep(0);
    ItemUseLayer* popup = open(202);
    ASSERT_NE(popup, nullptr);
    tap(kButtonX, kButtonY);
    tap(kButtonX, kButtonY);
    EXPECT_EQ(screens.closes, 0);
}

TEST_F(ItemUseLayerTest, TouchesNeverReachWhatIsBeneath)
{
    std::vector<std::string> heard;
    // Registers a listener below the popup that records "began" and "ended"; while the popup is up
    // it must hear nothing, wherever the tap lands.
    addListenerBehind(&heard);
    ItemUseLayer* popup = open(202);
    ASSERT_NE(popup, nullptr);
    tap(5.0f, 5.0f);         // outside the panel
    tap(160.0f, 300.0f);     // on the panel
    tap(kButtonX, kButtonY); // the button
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(screens.closes, 1);

    // Once the popup is gone, the same corner tap reaches the listener behind.
    popup->removeFromParent();
    tap(5.0f, 5.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "ended"}));
}

} // namespace
