// The aquarium's item panel, its tutorial item-use popup and its mixing panel over the generated art, on the
// screens of the three kinds of device: the small phone, the phone and the tablet.
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/extension/TableView.h"
#include "engine/ui/extension/TableViewCell.h"

#include "game/data/GSUtil.h"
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
#include <vector>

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

TEST_P(AquariumPanelsTest, TheMixingPanelStandsClearOfTheScreenEdgeAndTheFooter)
{
    // In the mixing tutorial, whose ring circles the button.
    settings()->setTutorialMazeruFlg(false);
    AquariumScene* tank = enterTank();
    ASSERT_NE(tank, nullptr);
    const float bar = barTop(tank);
    ASSERT_GT(bar, 0.0f);
    ASSERT_TRUE(tank->getBgMazeru()->isVisible());
    engine::ui::Button* button = tank->getBtnMazeru();
    engine::Node* ring = button->getChildByTag(100); // the tutorial ring
    ASSERT_NE(ring, nullptr);
    for (const engine::Node* node :
         {static_cast<engine::Node*>(tank->getBgMazeru()), static_cast<engine::Node*>(button), ring})
    {
        const Rect box = windowBox(node);
        EXPECT_LE(box.getMaxX(), width() - 2.0f) << node->getDescription();
        EXPECT_GE(box.getMinY(), bar + 2.0f) << node->getDescription();
    }
    const Rect panel = windowBox(tank->getBgMazeru());
    EXPECT_GE(width() - panel.getMaxX(), 4.0f);
    EXPECT_GE(panel.getMinY() - bar, 4.0f);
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

// Wherever its random place falls, an egg (and so each stage it grows into, which keeps its place) stands
// where it can be seen and tapped: its middle is not under the mixing panel. The same holds for a creature
// restored from the save.
TEST_P(AquariumPanelsTest, NoEggLandsBehindTheMixingPanel)
{
    std::vector<uint32_t> draws;
    GSUtil::getInstance()->setRandomSource(
        [&draws]
        {
            if (draws.empty())
                return uint32_t{0};
            const uint32_t next = draws.front();
            draws.erase(draws.begin());
            return next;
        });
    settings()->setTrevanidCnt(0, 1);
    settings()->setTrevanidMapInfo(0, 0,
                                   engine::ValueMap{{"id", engine::Value(101)},
                                                    {"kona", engine::Value(101)},
                                                    {"tamago", engine::Value(1)},
                                                    {"disp_time", engine::Value("0")},
                                                    {"houchi_time", engine::Value("3000000000")}});
    const uint32_t fractions[] = {0u, 0x40000000u, 0x80000000u, 0xC0000000u, 0xFFFFFFFFu};
    // The restored creature is placed first, before any screen is built around it.
    draws = {0xFFFFFFFFu, 0u};
    AquariumScene* tank = enterTank();
    ASSERT_NE(tank, nullptr);
    ASSERT_TRUE(tank->getBgMazeru()->isVisible());
    const Rect panel = windowBox(tank->getBgMazeru());
    const auto creatures = tank->getTrevanidLayer()->getChildren();
    ASSERT_EQ(creatures.size(), 1u);
    const Rect restored = windowBox(creatures.at(0));
    EXPECT_FALSE(panel.containsPoint(Vec2(restored.getMidX(), restored.getMidY())))
        << "restored at " << creatures.at(0)->getPosition().x << ", " << creatures.at(0)->getPosition().y;
    tank->getTrevanidLayer()->removeAllChildren();
    for (uint32_t fx : fractions)
    {
        for (uint32_t fy : fractions)
        {
            draws = {fx, fy};
            tank->addTamago(101);
            ASSERT_EQ(tank->getTrevanidLayer()->getChildrenCount(), 1u);
            engine::Node* egg = tank->getTrevanidLayer()->getChildren().at(0);
            const Rect box = windowBox(egg);
            EXPECT_FALSE(panel.containsPoint(Vec2(box.getMidX(), box.getMidY())))
                << "egg at " << egg->getPosition().x << ", " << egg->getPosition().y << " under the panel "
                << panel.getMinX() << ".." << panel.getMaxX() << " x " << panel.getMinY() << ".." << panel.getMaxY();
            EXPECT_GE(box.getMinX(), 0.0f);
            EXPECT_LE(box.getMaxY(), height());
            tank->getTrevanidLayer()->removeAllChildren();
        }
    }
    // It bobs about its new place, not back under the panel.
    draws = {0xFFFFFFFFu, 0u};
    tank->addTamago(101);
    runSeconds(3.0f);
    const Rect later = windowBox(tank->getTrevanidLayer()->getChildren().at(0));
    EXPECT_FALSE(panel.containsPoint(Vec2(later.getMidX(), later.getMidY())));
    GSUtil::getInstance()->setRandomSource(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AquariumPanelsTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);
