/*
 * Tests the voice list popup opened from the gallery screen. openGallery shows
 * CollectionAnSwipeLayer with CollectionScene faked. openList taps the gallery's voice item, and
 * list() finds the CollectionVoice under the gallery child tagged PopupHolder::kTag. Tests mark
 * voices as unlocked or heard in the shared VoiceZukanDM record before the gallery opens. They
 * then check the rows, the locking of the gallery, new marks, the saved record, and the mixer peak
 * from tick for audible playback. They also check the scroll offset kept across reopening and the
 * panel's fit on each profile window.
 */
#include "game/screens/collection/CollectionVoice.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"

#include "game/data/GameSettings.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/ScreenBands.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/collection/CollectionAnSwipeLayer.h"
#include "game/screens/collection/CollectionFixture.h"

#include <gtest/gtest.h>

namespace
{

class CollectionVoiceTest : public test::CollectionTest
{
protected:
    CollectionAnSwipeLayer* openGallery()
    {
        fakeScreen("CollectionScene");
        show(CollectionAnSwipeLayer::createScene());
        ticks(20);
        return CollectionAnSwipeLayer::getInstance();
    }

    CollectionVoice* list() const
    {
        // A null result when there is no holder or no child of that name is how the tests see that
        // the list has closed.
        engine::Node* holder = gallery->getChildByTag(PopupHolder::kTag);
        return holder ? dynamic_cast<CollectionVoice*>(holder->getChildByName("CollectionVoice")) : nullptr;
    }

    CollectionVoice* openList()
    {
        tapOn(gallery->getVoiceItem());
        ticks(12);
        return list();
    }

    engine::MenuItemSprite* row(int id) const
    {
        return dynamic_cast<engine::MenuItemSprite*>(list()->getScrollMenu()->getChildByTag(id));
    }

    /// Scrolls the list so row `id` lies in the middle of its view.
    void bringIntoView(int id)
    {
        ScrollViewEx* view = list()->getScrollView();
        const float rowY = row(id)->getPositionY();
        // Placing the container at half the view height minus the row's y puts the row at the
        // view's middle; for a 400-high view and a row at 900 the container goes to -700, so the
        // row sits at 200.
        view->setInnerContainerPosition(engine::Vec2(0.0f, view->getContentSize().height / 2.0f - rowY));
        tick();
    }

    // Each test must assign this from openGallery before calling list, openList, row or
    // bringIntoView, since they all read it.
    CollectionAnSwipeLayer* gallery = nullptr;
};

TEST_F(CollectionVoiceTest, OpeningLocksTheGalleryAndBackClosesIt)
{
    unlockVoices({0}, "1");
    gallery = openGallery();
    CollectionVoice* voices = openList();
    ASSERT_NE(voices, nullptr);
    EXPECT_TRUE(gallery->getDimLayer()->isVisible());
    EXPECT_FALSE(gallery->getControlMenu()->isEnabled());
    EXPECT_FALSE(gallery->getBackItem()->isEnabled());
    auto* footer = dynamic_cast<MenuComponent*>(gallery->getComponent("MenuComponent"));
    EXPECT_FALSE(footer->getMenu()->isEnabled());
    // A pager that reports itself moving is how the gallery refuses a page swipe while the list is
    // up.
    EXPECT_TRUE(gallery->getPager()->isMoving()) << "paging refused";

    sounds.clear();
    tapOn(voices->getBackItem());
    tick();
    EXPECT_EQ(list(), nullptr);
    EXPECT_FALSE(gallery->getDimLayer()->isVisible());
    EXPECT_TRUE(gallery->getControlMenu()->isEnabled());
    EXPECT_TRUE(gallery->getBackItem()->isEnabled());
    EXPECT_TRUE(footer->getMenu()->isEnabled());
    EXPECT_FALSE(gallery->getPager()->isMoving());
    ASSERT_EQ(sounds.size(), 1u);
    // Only the first 16 characters are compared, the sound's name and volume, so anything the
    // entry adds after them is ignored.
    EXPECT_EQ(sounds[0].substr(0, 16), "Sound_Cancel 0.2");
}

TEST_F(CollectionVoiceTest, RowsCountThirtySevenOrThirtyEightWithTheCompleteFlag)
{
    for (bool complete : {false, true})
    {
        SCOPED_TRACE(complete);
        // Each pass opens a fresh gallery and list, so the complete flag is read anew for that
        // list.
        unlockVoices({0}, "1");
        GameSettings::getInstance()->setVoiceCompFlg(complete);
        gallery = openGallery();
        CollectionVoice* voices = openList();
        ASSERT_NE(voices, nullptr);
        EXPECT_EQ(voices->getScrollMenu()->getChildrenCount(), complete ? 38u : 37u);
        // The 38th row, id 37, exists only with the complete flag.
        EXPECT_EQ(row(37) != nullptr, complete);
    }
}

TEST_F(CollectionVoiceTest, LockedRowsShowQuestionMarksAndDoNothing)
{
    unlockVoices({0}, "1");
    gallery = openGallery();
    CollectionVoice* voices = openList();
    // Only voice 0 is unlocked, so row 1 is locked; a locked row must not even have a new-mark
    // child.
    engine::MenuItemSprite* locked = row(1);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->getChildByTag(CollectionVoice::kNewMarkTag), nullptr);
    bool questionMarks = false;
    for (engine::Node* child : locked->getChildren())
    {
        if (auto* label = dynamic_cast<engine::Label*>(child))
            questionMarks = label->getString().find("？？？") != std::string::npos;
    }
    EXPECT_TRUE(questionMarks);
    sounds.clear();
    tapOn(locked);
    ticks(2);
    EXPECT_EQ(list(), voices) << "the list stays open";
    EXPECT_EQ(voices->getSelectVoiceID(), -1);
    EXPECT_TRUE(sounds.empty());
}

// A row's text, locked or not, wraps before the row's icon.
TEST_F(CollectionVoiceTest, RowTextEndsBeforeTheIcon)
{
    unlockVoices({0}, "1");
    gallery = openGallery();
    openList();
    for (int id : {0, 1})
    {
        SCOPED_TRACE(id);
        const engine::Label* text = nullptr;
        const engine::Sprite* icon = nullptr;
        for (engine::Node* child : row(id)->getChildren())
        {
            if (auto* label = dynamic_cast<engine::Label*>(child))
                text = label;
            else if (auto* sprite = dynamic_cast<engine::Sprite*>(child); sprite && child->getTag() != 100)
                icon = sprite;
        }
        ASSERT_NE(text, nullptr);
        ASSERT_NE(icon, nullptr);
        EXPECT_LT(text->getBoundingBox().getMaxX(), icon->getBoundingBox().getMinX());
    }
}

// A row's text stands at (10, 15) from the row's bottom left corner, one line or two; only a text whose glyphs would
// reach into the row above would come down, just far enough to end at the row's top.
TEST_F(CollectionVoiceTest, EachRowsTextStandsAtTenFifteenUnlessItWouldLeaveItsRow)
{
    unlockVoices({0, 4}, "1");
    gallery = openGallery();
    openList();
    int atThePlace = 0;
    for (int id : {0, 1, 4})
    {
        SCOPED_TRACE(id);
        const engine::Label* text = nullptr;
        for (engine::Node* child : row(id)->getChildren())
        {
            if (auto* label = dynamic_cast<engine::Label*>(child))
                text = label;
        }
        ASSERT_NE(text, nullptr);
        const float rowHeight = row(id)->getContentSize().height;
        const engine::Rect ink = text->getTextBounds();
        ASSERT_GT(ink.size.height, 0.0f);
        EXPECT_EQ(text->getAnchorPoint(), engine::Vec2(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(text->getPositionX(), 10.0f);
        // The text stays at y 15 only if its ink top still fits; in a 60-high row an ink top of 40
        // ends at 55 and stays, while one of 50 moves down to y 10 so it ends at 60.
        if (15.0f + ink.getMaxY() <= rowHeight)
        {
            EXPECT_FLOAT_EQ(text->getPositionY(), 15.0f);
            ++atThePlace;
        }
        else
        {
            EXPECT_FLOAT_EQ(text->getPositionY() + ink.getMaxY(), rowHeight);
        }
        // In either branch the glyphs must lie wholly within the row, bottom and top.
        EXPECT_GE(text->getPositionY() + ink.getMinY(), 0.0f);
        EXPECT_LE(text->getPositionY() + ink.getMaxY(), rowHeight);
    }
    EXPECT_EQ(atThePlace, 3) << "a voice's line and a locked row's two lines of question marks alike";
}

TEST_F(CollectionVoiceTest, AFirstPlayClearsTheNewMarkSavesTheRecordAndIsHeard)
{
    // A value of "0" marks voices 0 and 4 as unlocked but unheard, which shows their new marks;
    // voice 6, set to "1", has been heard.
    unlockVoices({0, 4}, "0");
    unlockVoices({6}, "1");
    gallery = openGallery();
    ASSERT_NE(openList(), nullptr);
    EXPECT_TRUE(row(4)->getChildByTag(CollectionVoice::kNewMarkTag)->isVisible());
    EXPECT_FALSE(row(6)->getChildByTag(CollectionVoice::kNewMarkTag)->isVisible());
    bringIntoView(4);

    tapOn(row(4));
    EXPECT_EQ(list(), nullptr) << "choosing a line closes the list";
    EXPECT_EQ(gallery->getVoiceId(), 4);
    // The new line starts at (30, 2) in the strip.
    EXPECT_EQ(gallery->getVoiceLabel()->getPosition(), engine::Vec2(30.0f, 2.0f));
    EXPECT_EQ(gallery->getPlayToggle()->getSelectedIndex(), 1u);
    // Read straight from disk, so an empty value shows that the tap itself did not save.
    EXPECT_EQ(savedRecord("VoiceZukanItem")["ZukanID_4"].asString(), "") << "not written inside the touch";
    // This adds the first frame's peak to the loudest of the next five; the fixture's silence
    // peaks at 2, so passing 100 needs the voice to be mixed.
    EXPECT_GT(tick() + ticks(5), 100) << "the voice is heard on the device";
    EXPECT_EQ(savedRecord("VoiceZukanItem")["ZukanID_4"].asString(), "1");
    EXPECT_EQ(savedRecord("VoiceZukanItem")["ZukanID_0"].asString(), "0");

    ASSERT_NE(openList(), nullptr);
    EXPECT_FALSE(row(4)->getChildByTag(CollectionVoice::kNewMarkTag)->isVisible()) << "stays gone";

    // A line already heard plays without writing anything.
    std::filesystem::remove(DataFiles::recordPath("VoiceZukanItem"));
    bringIntoView(6);
    tapOn(row(6));
    ticks(3);
    EXPECT_EQ(gallery->getVoiceId(), 6);
    EXPECT_FALSE(std::filesystem::exists(DataFiles::recordPath("VoiceZukanItem")));
}

TEST_F(CollectionVoiceTest, TheListReopensWhereItWasAndAtTheTopUntilScrolled)
{
    unlockVoices({0}, "1");
    gallery = openGallery();
    CollectionVoice* voices = openList();
    ScrollViewEx* view = voices->getScrollView();
    // The list starts with its first row at the top, where the container's y is the view height
    // minus the container height.
    const float top = view->getContentSize().height - view->getInnerContainerSize().height;
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, top);

    const engine::Vec2 centre = view->convertToWorldSpace(
        engine::Vec2(view->getContentSize().width / 2.0f, view->getContentSize().height / 2.0f));
    // The finger moves 200 points upward in ten steps of 20, with one frame each, and 120 frames
    // let the scroll come to rest.
    down(centre.x, centre.y - 100);
    for (int step = 1; step <= 10; ++step)
    {
        move(centre.x, centre.y - 100 + step * 20.0f);
        tick();
    }
    up(centre.x, centre.y + 100);
    ticks(120);
    const float scrolled = view->getInnerContainerPosition().y;
    EXPECT_GT(scrolled, top + 50.0f);
    // The gallery keeps the list's offset, which is what lets a reopened list return to the same
    // place.
    EXPECT_FLOAT_EQ(gallery->getVoiceListOffset(), scrolled);

    tapOn(voices->getBackItem());
    tick();
    voices = openList();
    EXPECT_FLOAT_EQ(voices->getScrollView()->getInnerContainerPosition().y, scrolled);

    // A second entry of the same list keeps it where it is.
    voices->getScrollView()->setInnerContainerPosition(engine::Vec2(0.0f, scrolled + 40.0f));
    // The scroll event records the new offset before onExit and onEnter stand in for a second
    // entry, which must not move the list.
    voices->scrollViewEvent(nullptr, 0);
    voices->onExit();
    voices->onEnter();
    EXPECT_FLOAT_EQ(voices->getScrollView()->getInnerContainerPosition().y, scrolled + 40.0f);
}

} // namespace

namespace
{

using VoicePanelFitTest = test::OnProfileWindow<CollectionVoiceTest>;

// The list's panel lies between the gallery's title row and the banner bar, clear of both; where the window is
// tall enough it stands whole where the tall phone has it. Its rows answer taps at whatever size it is drawn.
TEST_P(VoicePanelFitTest, ThePanelLiesBetweenTheTitleRowAndTheBanner)
{
    unlockVoices({0, 4}, "1");
    GameSettings::getInstance()->setSESound(false);
    gallery = openGallery();
    CollectionVoice* voices = openList();
    ASSERT_NE(voices, nullptr);
    const MenuComponent* footer = MenuComponent::findFor(gallery);
    ASSERT_NE(footer, nullptr);
    // The top row's bottom is the lower of the title's and the back button's bottoms.
    const float topRow =
        std::min(test::worldBox(gallery->getTitleSprite()).getMinY(), test::worldBox(gallery->getBackItem()).getMinY());
    EXPECT_TRUE(test::insideBand(test::worldBox(voices->getPanel()),
                                 {footer->getBannerTop() + LayoutFit::kGap, topRow - LayoutFit::kGap}));
    if (!GetParam().tablet && GetParam().height >= 568.0f)
    {
        EXPECT_FLOAT_EQ(voices->getPanel()->getScale(), 1.0f);
        // On phones at least 568 high the panel is at full scale; for a 568 window and a 400-high
        // panel its y is 568 - 280 = 288.
        EXPECT_FLOAT_EQ(voices->getPanel()->getPositionY(),
                        GetParam().height - 0.7f * voices->getPanel()->getContentSize().height);
    }

    bringIntoView(4);
    tapOn(row(4));
    EXPECT_EQ(gallery->getVoiceId(), 4);
    EXPECT_EQ(list(), nullptr);
}

// Over any host the panel hangs under the host's top row, clear of it, and shrinks until its foot clears the
// host's banner, but never below half its size.
TEST_P(VoicePanelFitTest, ThePanelFitsTheBandsOfItsHost)
{
    const float height = GetParam().height;
    struct Case
    {
        const char* name;
        float topRowBottom;
        float bannerTop;
    };
    const Case cases[] = {
        {"a lower top row", height - 100.0f, 50.0f},
        {"a higher banner", height, 150.0f},
        {"both", height - 100.0f, 100.0f},
        {"less room than half the panel", 250.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The popup is built with no host scene, and setHostBands hands it the bands directly.
        engine::RefPtr<CollectionVoice> voices(CollectionVoice::create());
        ASSERT_NE(voices, nullptr);
        engine::Sprite* panel = voices->getPanel();
        const float restTop = test::worldBox(panel).getMaxY();
        ScreenBands host;
        host.width = 320.0f;
        host.height = height;
        host.topRowBottom = c.topRowBottom;
        host.bannerTop = c.bannerTop;
        voices->setHostBands(host);
        // The panel hangs from its resting top or from a gap below the top row, whichever is
        // lower, and the room runs from there to a gap above the banner.
        const float roof = std::min(restTop, c.topRowBottom - LayoutFit::kGap);
        const float room = roof - c.bannerTop - LayoutFit::kGap;
        const float full = panel->getContentSize().height;
        EXPECT_NEAR(test::worldBox(panel).getMaxY(), roof, 0.01f) << "hangs from the top row";
        // The scale is room over full height, capped at 1 and floored at 0.5; with a 400-high
        // panel, 300 points of room give 0.75 and 150 give 0.5.
        if (room >= 0.5f * full)
        {
            EXPECT_TRUE(test::insideBand(test::worldBox(panel), {c.bannerTop + LayoutFit::kGap, roof}));
            EXPECT_FLOAT_EQ(panel->getScale(), std::min(1.0f, room / full));
        }
        else
        {
            EXPECT_FLOAT_EQ(panel->getScale(), 0.5f);
        }
    }
}

// Both tests run once for each window in kProfileWindows, each named by profileName.
INSTANTIATE_TEST_SUITE_P(Profiles, VoicePanelFitTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);

} // namespace
