// The aquarium's item panel, its tutorial item-use popup and its mixing panel over the generated art, on the
// screens of the three kinds of device: the small phone, the phone and the tablet.
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/extension/TableView.h"
#include "engine/ui/extension/TableViewCell.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/TrevanidStateRecord.h"
#include "game/screens/GeneratedArtFixture.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/NodeBox.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/ProfileWindows.h"
#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/aquarium/ItemLayer.h"
#include "game/screens/aquarium/ItemUseLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

using engine::Rect;
using engine::Vec2;

namespace
{

/// `node`'s box in window coordinates.
Rect windowBox(const engine::Node* node)
{
    return NodeBox::world(node);
}

class AquariumPanelsTest : public test::GeneratedArtFixture, public ::testing::WithParamInterface<test::ProfileWindow>
{
protected:
    engine::Size viewSize() const override { return engine::Size(test::ProfileWindow::kWidth, GetParam().height); }

    void SetUp() override
    {
        GeneratedArtFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* sheet :
             {"UI.plist", "Tutorial_TurorialSheet.plist", "ItemIcon_ItemSheet.plist", "Trevanid_Trevanid.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        TrevanidStateRecord::setClock([] { return int64_t{3000000000}; });
        GSUtilIOS::setPadQuery([pad = GetParam().tablet] { return pad; });
        settings()->setTallScreenFlg(GetParam().tall());
        settings()->setSESound(false);
        settings()->setBGMSound(false);
        settings()->setTutorialFlg(true);
        settings()->setTutorialMazeruFlg(true);
        settings()->setTutorialStep(-1);
    }

    void TearDown() override
    {
        GeneratedArtFixture::TearDown();
        TrevanidStateRecord::setClock(nullptr);
        GSUtilIOS::setPadQuery(nullptr);
    }

    static GameSettings* settings() { return GameSettings::getInstance(); }

    /// Runs the first tank and steps past its first frames.
    AquariumScene* enterTank()
    {
        director->replaceScene(AquariumScene::createScene());
        for (int i = 0; i < 3; ++i)
            frame();
        AquariumScene* tank = AquariumScene::getInstance();
        EXPECT_NE(tank, nullptr);
        return tank;
    }

    /// Runs the first tank and opens its item panel, letting it slide to rest; null when either fails.
    ItemLayer* openItemPanel()
    {
        AquariumScene* tank = enterTank();
        if (!tank)
            return nullptr;
        tank->itemTapped();
        runSeconds(0.3f);
        ItemLayer* panel = ItemLayer::getInstance();
        EXPECT_NE(panel, nullptr);
        return panel;
    }

    void runSeconds(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            frame();
    }

    /// The top of the footer's bar on the window.
    static float barTop(AquariumScene* tank)
    {
        const auto* footer = dynamic_cast<MenuComponent*>(tank->getComponent("MenuComponent"));
        EXPECT_NE(footer, nullptr);
        return footer ? windowBox(footer->getNaviBg()).getMaxY() : 0.0f;
    }

    float width() const { return test::ProfileWindow::kWidth; }
    float height() const { return GetParam().height; }
};

} // namespace

TEST_P(AquariumPanelsTest, TheItemCountsReadInsideTheirCardsUnderTheIcon)
{
    ItemLayer* panel = openItemPanel();
    ASSERT_NE(panel, nullptr);
    const auto& cells = panel->getTable()->getCellsInUse();
    ASSERT_GE(cells.size(), 4u);
    for (engine::extension::TableViewCell* cell : cells)
    {
        SCOPED_TRACE(cell->getIdx());
        engine::Node* card = cell->getChildByTag(ItemLayer::kBackgroundTag);
        const Rect cardBox = windowBox(card);
        const Rect count = windowBox(card->getChildByTag(ItemLayer::kCountTag));
        EXPECT_GE(count.getMinY(), cardBox.getMinY());
        EXPECT_LE(count.getMaxY(), windowBox(card->getChildByTag(ItemLayer::kIconTag)).getMinY());
        EXPECT_GE(count.getMinX(), cardBox.getMinX());
        EXPECT_LE(count.getMaxX(), cardBox.getMaxX());
    }
}

TEST_P(AquariumPanelsTest, TheDescriptionIconSitsInsideItsStrip)
{
    ItemLayer* panel = openItemPanel();
    ASSERT_NE(panel, nullptr);
    panel->tableCellTouched(panel->getTable(), panel->getTable()->cellAtIndex(0));
    runSeconds(0.3f);
    ASSERT_TRUE(panel->getDescriptionPanel()->isVisible());
    const Rect strip = windowBox(panel->getDescriptionPanel());
    engine::Node* iconNode = nullptr;
    for (engine::Node* child : panel->getDescriptionPanel()->getChildren())
    {
        if (!dynamic_cast<engine::Label*>(child))
            iconNode = child;
    }
    ASSERT_NE(iconNode, nullptr);
    const Rect icon = windowBox(iconNode);
    // Clear of the strip's frame on every side.
    EXPECT_GE(icon.getMinX() - strip.getMinX(), 4.0f);
    EXPECT_GE(icon.getMinY(), strip.getMinY());
    EXPECT_LE(icon.getMaxY(), strip.getMaxY());
    EXPECT_LE(icon.getMaxX(), windowBox(panel->getDescriptionLabel()).getMinX());
}

// The row's window is as far in from the panel's right side as from its left: a card cut by the window is cut
// inside the panel's frame, not on it.
TEST_P(AquariumPanelsTest, TheItemRowIsCutInsideThePanelsFrame)
{
    ItemLayer* panel = openItemPanel();
    ASSERT_NE(panel, nullptr);
    engine::extension::TableView* table = panel->getTable();
    const engine::Size view = table->getViewSize();
    const Vec2 low = table->convertToWorldSpace(Vec2::ZERO);
    const Vec2 high = table->convertToWorldSpace(Vec2(view.width, view.height));
    const Rect area = windowBox(panel->getItemArea());
    const float left = low.x - area.getMinX();
    EXPECT_GT(left, 0.0f);
    EXPECT_NEAR(area.getMaxX() - high.x, left, 0.01f);
    // The row holds more cards than the window shows: the last one in view is cut.
    EXPECT_GT(table->getContainer()->getContentSize().width, view.width);
}

// The mixing panel docks to the right edge a twentieth of its picture past it, its foot on the tabs' top; the
// picture's clear margins keep the drawn panel on the screen, and the button's ring clear of the footer.
TEST_P(AquariumPanelsTest, TheMixingPanelDocksToTheEdgeOnTheTabs)
{
    // In the mixing tutorial, whose ring circles the button.
    settings()->setTutorialMazeruFlg(false);
    AquariumScene* tank = enterTank();
    ASSERT_NE(tank, nullptr);
    const auto* footer = dynamic_cast<MenuComponent*>(tank->getComponent("MenuComponent"));
    ASSERT_NE(footer, nullptr);
    const float bar = barTop(tank);
    ASSERT_GT(bar, 0.0f);
    engine::Sprite* mixing = tank->getBgMazeru();
    ASSERT_TRUE(mixing->isVisible());
    const float scale = GetParam().tablet ? 0.8f : 1.0f;
    const engine::Size size = mixing->getContentSize();
    EXPECT_FLOAT_EQ(mixing->getScale(), scale);
    EXPECT_FLOAT_EQ(mixing->getPositionX(), width() - size.width * 0.45f * scale);
    EXPECT_FLOAT_EQ(mixing->getPositionY(), footer->getNaviHeight() + 50.0f + size.height * 0.5f * scale);
    EXPECT_NEAR(windowBox(mixing).getMinY(), bar, 0.01f);

    // What the panel draws: its frame without the clear margins it was trimmed of.
    const engine::SpriteFrame* frame = mixing->getSpriteFrame();
    ASSERT_NE(frame, nullptr);
    const float drawnRight =
        windowBox(mixing).getMidX() + (frame->getOffset().x + frame->getRect().size.width / 2.0f) * scale;
    EXPECT_LE(drawnRight, width());
    EXPECT_GE(drawnRight, width() - 2.0f) << "docked to the edge";

    engine::ui::Button* button = tank->getBtnMazeru();
    engine::Node* ring = button->getChildByTag(100); // the tutorial ring
    ASSERT_NE(ring, nullptr);
    for (const engine::Node* node : {static_cast<engine::Node*>(button), ring})
    {
        const Rect box = windowBox(node);
        EXPECT_LE(box.getMaxX(), width()) << node->getDescription();
        EXPECT_GE(box.getMinY(), bar) << node->getDescription();
    }
}

TEST_P(AquariumPanelsTest, TheItemUsePopupStandsAboveTheFooter)
{
    AquariumScene* tank = enterTank();
    ASSERT_NE(tank, nullptr);
    int type = 202;
    ItemUseLayer* popup = ItemUseLayer::create(&type);
    ASSERT_NE(popup, nullptr);
    PopupHolder::open(tank, popup, 50);
    runSeconds(0.3f);
    const Rect box = windowBox(popup->getBgSprite());
    EXPECT_GE(box.getMinY(), barTop(tank) + 4.0f);
    EXPECT_LE(box.getMaxY(), height());
    EXPECT_NEAR(box.getMidX(), width() / 2.0f, 0.01f);
    // Centred where that clears the footer (the phone), raised only as far as needed elsewhere.
    const float centredFoot = height() / 2.0f - box.size.height / 2.0f;
    EXPECT_NEAR(box.getMinY(), std::max(centredFoot, barTop(tank) + 4.0f), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AquariumPanelsTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);
