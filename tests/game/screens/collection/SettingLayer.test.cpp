/*
 * Opens the settings screen over saved game settings. It checks that the music, effects and
 * notification switches show the saved choices and write a change at once. It also checks that
 * labels stand level with their switches, that credit lines do not overlap, and that the credits
 * page slides in and the footer's settings lookup brings the settings page back. A parameterised
 * suite repeats the layout checks on each profile window: the scrolling page must end above the
 * footer, its view edges must fall between its parts, and the credit button must show whole.
 * Written values are read back from the GameData record.
 */
#include "game/screens/collection/SettingLayer.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"
#include "engine/ui/ScrollViewBar.h"

#include "game/data/GameSettings.h"
#include "game/screens/FooterTargets.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/OnProfileWindow.h"
#include "game/screens/ProfileWindows.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/collection/CollectionFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

class SettingLayerTest : public test::CollectionTest
{
protected:
    // Builds the screen as the running scene and returns the instance that building it registers.
    SettingLayer* open()
    {
        show(SettingLayer::createScene());
        // The screen's own fade to the default volume is over.
        ticks(65);
        return SettingLayer::getInstance();
    }
};

TEST_F(SettingLayerTest, SwitchesShowTheSavedSettings)
{
    // The mask steps 0, 3, 6 and each bit picks one switch. Mask 3 saves music and effects on and
    // notification off; mask 6 saves music off and effects and notification on.
    for (int mask = 0; mask < 8; mask += 3)
    {
        SCOPED_TRACE(mask);
        GameSettings* settings = GameSettings::getInstance();
        settings->setBGMSound(mask & 1);
        settings->setSESound(mask & 2);
        settings->setNotification(mask & 4);
        SettingLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        // An on setting shows as selected index 1 and an off one as index 0, whatever was shown
        // before.
        EXPECT_EQ(layer->getBgmToggle()->getSelectedIndex(), (mask & 1) ? 1u : 0u);
        EXPECT_EQ(layer->getSeToggle()->getSelectedIndex(), (mask & 2) ? 1u : 0u);
        EXPECT_EQ(layer->getNotificationToggle()->getSelectedIndex(), (mask & 4) ? 1u : 0u);
        // Whatever the switches, the screen opens on the settings page at x 0, with the credits
        // page one 320-wide page to the right and the back item hidden.
        EXPECT_EQ(layer->getSettingView()->getPositionX(), 0.0f);
        EXPECT_EQ(layer->getCreditView()->getPositionX(), 320.0f);
        EXPECT_FALSE(layer->getBackItem()->isVisible());
        EXPECT_EQ(layer->getSettingMenu()->getChildrenCount(), 5u);
    }
}

// Takes the middle of the node's content box in its own space and converts it to world space, so
// nodes under different parents can be compared.
engine::Vec2 worldCentre(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
}

// Each label stands level with its switch: the switches are spaced as the labels are, and each label's middle
// lies within its switch's height.
TEST_F(SettingLayerTest, LabelsStandByTheirSwitches)
{
    SettingLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    std::vector<const engine::Node*> labels;
    // Labels are gathered box by box in child order, and that order is what pairs them by index
    // with the music, effects and notification switches.
    for (engine::Node* box : layer->getSettingPanel()->getChildren())
    {
        for (engine::Node* child : box->getChildren())
        {
            if (dynamic_cast<engine::Label*>(child))
                labels.push_back(child);
        }
    }
    const engine::MenuItemToggle* switches[] = {layer->getBgmToggle(), layer->getSeToggle(),
                                                layer->getNotificationToggle()};
    ASSERT_EQ(labels.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const float labelY = worldCentre(labels[i]).y;
        const float switchY = worldCentre(switches[i]).y;
        // With a 40-high switch, for example, the label's middle must lie within 20 of the
        // switch's middle.
        EXPECT_LE(std::abs(labelY - switchY), switches[i]->getContentSize().height / 2.0f);
        if (i > 0)
        {
            // The gap between neighbouring labels must match the gap between their switches within
            // half a point.
            EXPECT_NEAR(worldCentre(labels[i - 1]).y - labelY, worldCentre(switches[i - 1]).y - switchY, 0.5f)
                << "the same spacing";
        }
    }
}

// The staff credits: no role, name or engine line runs into another.
TEST_F(SettingLayerTest, CreditLinesStandApart)
{
    SettingLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    std::vector<engine::Rect> lines;
    for (engine::Node* child : layer->getCreditPanel()->getChildren())
    {
        if (dynamic_cast<engine::Label*>(child))
            lines.push_back(child->getBoundingBox());
    }
    // All eight credit labels are compared in pairs, 28 pairs in all. Touching bounding boxes
    // count as a failure, named by their two indices.
    ASSERT_EQ(lines.size(), 8u);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        for (size_t j = i + 1; j < lines.size(); ++j)
            EXPECT_FALSE(lines[i].intersectsRect(lines[j])) << i << " and " << j;
    }
}

TEST_F(SettingLayerTest, MusicOffIsSilentAtOnceAndOnRestartsTheRoomTrackAtDefaultVolume)
{
    struct Case
    {
        int roomType;
        std::vector<std::string> tracks;
    };
    // Room type 0 may start either girl track and type 1 only the room track. Whichever starts
    // must be the only music stream, at volume 0.3.
    for (const Case& c : {Case{0, {"BGMGirl01", "BGMGirl02"}}, Case{1, {"BGMRoom"}}})
    {
        SCOPED_TRACE(c.roomType);
        GameSettings::getInstance()->setRoomType(c.roomType);
        SettingLayer* layer = open();
        // Music is started by hand at 0.3. The value ticks returns is then compared with 100 and
        // kSilent as the loudness heard over those frames.
        GSUtilSound::getInstance()->playBGM("BGMRoom", true, 0.3f);
        EXPECT_GT(ticks(20), 100) << "music is heard";

        tapOn(layer->getBgmToggle());
        ticks(2);
        EXPECT_LE(tick(), kSilent) << "silent within two frames";
        EXPECT_LE(ticks(30), kSilent);
        EXPECT_FALSE(GameSettings::getInstance()->getBGMSound());
        // Each switch writes the GameData record as it changes, as "0" or "1" text, with no
        // separate save step.
        EXPECT_EQ(savedRecord("GameData")["BGMSoundKey"].asString(), "0") << "written at once";

        tapOn(layer->getBgmToggle());
        ticks(2);
        const auto music = liveMusic();
        ASSERT_EQ(music.size(), 1u) << "one music stream";
        EXPECT_NE(std::find(c.tracks.begin(), c.tracks.end(), music[0].first), c.tracks.end()) << music[0].first;
        EXPECT_FLOAT_EQ(music[0].second, 0.3f);
        EXPECT_GT(ticks(10), 100);
        EXPECT_EQ(savedRecord("GameData")["BGMSoundKey"].asString(), "1");
        // Music is stopped so the next room type starts from silence.
        GSUtilSound::getInstance()->stopBGM();
    }
}

TEST_F(SettingLayerTest, EffectsOnPlayTheTapAndOffPlaysNothing)
{
    SettingLayer* layer = open();
    // Sounds from opening the screen are cleared, so only the switch's own effect is counted.
    sounds.clear();
    tapOn(layer->getSeToggle());
    tick();
    // Turning effects off plays no tap sound, since effects are already off when the tap would be
    // played.
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(GameSettings::getInstance()->getSESound());
    EXPECT_EQ(savedRecord("GameData")["SESoundKey"].asString(), "0");

    tapOn(layer->getSeToggle());
    tick();
    ASSERT_EQ(sounds.size(), 1u);
    // Only the first 13 characters are compared, so whatever follows the sound name and volume is
    // not checked.
    EXPECT_EQ(sounds[0].substr(0, 13), "Sound_Tap 0.2");
    EXPECT_EQ(savedRecord("GameData")["SESoundKey"].asString(), "1");
}

TEST_F(SettingLayerTest, TheNotificationSwitchOnlyRecordsTheChoice)
{
    SettingLayer* layer = open();
    sounds.clear();
    tapOn(layer->getNotificationToggle());
    tick();
    EXPECT_FALSE(GameSettings::getInstance()->getNotification());
    EXPECT_EQ(savedRecord("GameData")["Notificationkey"].asString(), "0");
    // The one sound is the tap itself, and the screen stays as it was.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(runningScreen(), "SettingLayer");
}

TEST_F(SettingLayerTest, CreditsSlideInAndTheSettingsTabBringsTheSettingsBack)
{
    SettingLayer* layer = open();
    // Clearing the override makes FooterTargets::get answer from the live screen, as the footer
    // would.
    FooterTargets::set(nullptr); // the real lookups, as the footer asks them
    FooterTargets* live = FooterTargets::get();
    EXPECT_FALSE(live->isSettingCreditsShown());

    tapOn(layer->getCreditItem());
    // The settings menu is disabled as soon as the credit item is tapped, before the slide starts,
    // so a second tap cannot start another slide.
    EXPECT_FALSE(layer->getSettingMenu()->isEnabled()) << "a second tap is impossible";
    ticks(20);
    // After 20 frames both pages have moved one 320-wide page left: settings to -320 and credits
    // to 0.
    EXPECT_FLOAT_EQ(layer->getSettingView()->getPositionX(), -320.0f);
    EXPECT_FLOAT_EQ(layer->getCreditView()->getPositionX(), 0.0f);
    EXPECT_TRUE(layer->getBackItem()->isVisible());
    EXPECT_TRUE(live->isSettingCreditsShown());

    tapOn(layer->getHomepageItem());
    ticks(2);
    // The homepage tap leaves the screen running. showSettingTop then puts both pages back at once
    // and turns the menu on again.
    live->showSettingTop();
    EXPECT_EQ(layer->getSettingView()->getPositionX(), 0.0f);
    EXPECT_EQ(layer->getCreditView()->getPositionX(), 320.0f);
    EXPECT_FALSE(layer->getBackItem()->isVisible());
    EXPECT_TRUE(layer->getSettingMenu()->isEnabled());
    EXPECT_FALSE(live->isSettingCreditsShown());
    EXPECT_EQ(runningScreen(), "SettingLayer");
}

} // namespace

namespace
{

/// The screen on the window of each kind of device.
using SettingPageFitTest = test::OnProfileWindow<SettingLayerTest>;

/// Whether an edge of `view` runs across `box` (rather than beside it).
bool crossed(const engine::Rect& view, const engine::Rect& box)
{
    // An edge crosses only when it lies strictly inside the box shrunk by 0.5 at top and bottom.
    // For a box from y 100 to 140, an edge at 100.3 counts as beside it and one at 120 as across
    // it.
    const float slack = 0.5f;
    auto across = [&](float edge) { return box.getMinY() + slack < edge && edge < box.getMaxY() - slack; };
    return across(view.getMinY()) || across(view.getMaxY());
}

// Nothing of the page hides under the footer, and at either end of its scroll the view's edges run between
// its pictures and buttons; a page that goes on below the fold keeps a scroll bar showing, and its end shows the
// staff-credit button whole.
TEST_P(SettingPageFitTest, ThePageEndsAboveTheFooterAndScrollsBetweenItsButtons)
{
    SettingLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    const MenuComponent* footer = MenuComponent::findFor(layer);
    ASSERT_NE(footer, nullptr);
    ScrollViewEx* view = layer->getSettingView();
    // The visible band must lie between the footer bar's top and the lower of the title's and back
    // item's bottoms, within half a point.
    const engine::Rect shown = view->getViewRectInWorld();
    const float topRow =
        std::min(test::worldBox(layer->getTitleSprite()).getMinY(), test::worldBox(layer->getBackItem()).getMinY());
    EXPECT_TRUE(test::insideBand(shown, {footer->getBarTop(), topRow}, 0.5f));

    std::vector<engine::Node*> parts;
    for (engine::Node* parent :
         {static_cast<engine::Node*>(layer->getSettingPanel()), static_cast<engine::Node*>(layer->getSettingMenu())})
    {
        for (engine::Node* child : parent->getChildren())
            parts.push_back(child);
    }
    // The page counts as scrolling only when the panel is more than half a point taller than the
    // view. The scroll bar must be on exactly then.
    const bool scrolls = layer->getSettingPanel()->getContentSize().height > shown.size.height + 0.5f;
    EXPECT_EQ(view->isScrollBarEnabled(), scrolls);
    for (bool end : {false, true})
    {
        SCOPED_TRACE(end ? "scrolled to the end" : "at the top");
        if (end)
            view->setInnerContainerPosition(engine::Vec2::ZERO);
        for (engine::Node* part : parts)
            EXPECT_FALSE(crossed(shown, test::worldBox(part)))
                << test::worldBox(part).getMinY() << " " << test::worldBox(part).getMaxY();
    }
    // The bar stands clear of the sound box, inside the window.
    if (scrolls)
    {
        // The bar is drawn about its node's place, as wide as the view's bar width.
        const float middle = test::worldBox(view->getVerticalScrollBar()).getMidX();
        const float half = view->getScrollBarWidth() / 2.0f;
        const engine::Rect box = test::worldBox(layer->getSettingPanel()->getChildren().at(0));
        // The bar's left side, its middle less half the bar width, must clear the right side of
        // the panel's first child, the sound box.
        EXPECT_GE(middle - half, box.getMaxX()) << middle << " against the box's " << box.getMaxX();
        EXPECT_LE(middle + half, engine::Director::getInstance()->getWinSize().width);
    }
    // Both the bottom-left and the top-right corner of the credit item must lie in the view, so
    // the button shows whole at the end of the scroll.
    EXPECT_TRUE(shown.containsPoint(test::worldBox(layer->getCreditItem()).origin));
    EXPECT_TRUE(shown.containsPoint(engine::Vec2(test::worldBox(layer->getCreditItem()).getMaxX(),
                                                 test::worldBox(layer->getCreditItem()).getMaxY())));
}

} // namespace

// At rest the page shows what its room holds: the first button under the sound box whole, and no band under the
// view where a hidden button would fit.
TEST_P(SettingPageFitTest, AtRestTheButtonsShowAsFarAsTheRoomHolds)
{
    SettingLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    const MenuComponent* footer = MenuComponent::findFor(layer);
    ASSERT_NE(footer, nullptr);
    const float footerTop = footer->getBarTop();
    const engine::Rect shown = layer->getSettingView()->getViewRectInWorld();
    const engine::Rect recommend = test::worldBox(layer->getRecommendItem());
    // The recommend item must fit inside the view's band within half a point when the page is at
    // rest.
    EXPECT_TRUE(test::insideBand(recommend, {shown.getMinY(), shown.getMaxY()}, 0.5f));
    const engine::Rect credit = test::worldBox(layer->getCreditItem());
    // This is checked only when the credit item starts more than half a point below the view. The
    // view may then stop short only if reaching the item would pass the footer's top.
    if (credit.getMinY() < shown.getMinY() - 0.5f)
    {
        // Showing it whole would take the view down this far, past the footer's top.
        EXPECT_LT(credit.getMinY(), footerTop) << "an empty band under the view, down to " << shown.getMinY();
    }
}

// The page-fit tests run once for each profile window, named by profileName.
INSTANTIATE_TEST_SUITE_P(Profiles, SettingPageFitTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);
