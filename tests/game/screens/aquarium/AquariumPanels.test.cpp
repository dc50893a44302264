// The aquarium's item panel, its tutorial item-use popup and its mixing panel over the generated art, on the
// screens of the three kinds of device: the small phone, the phone and the tablet.
#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/SpriteFrame.h"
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
#include "game/screens/InsideBand.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/NodeBox.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/ProfileWindows.h"
#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/aquarium/ItemLayer.h"
#include "game/screens/aquarium/ItemUseLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using engine::Rect;
using engine::Vec2;

namespace
{

/// `node`'s box in window coordinates.
Rect panelWindowBox(const engine::Node* node)
{
    return NodeBox::world(node);
}

/// An image file of the generated art, read pixel by pixel (x from the left, y from the top).
class Picture
{
public:
    explicit Picture(const std::string& file)
    {
        m_loaded = m_image->initWithImageFile(engine::FileUtils::getInstance()->fullPathForFilename(file));
    }
    bool loaded() const { return m_loaded; }
    int width() const { return m_image->getWidth(); }
    int height() const { return m_image->getHeight(); }
    /// Whether two pixels have the same colour, within a rounding step.
    bool same(int x1, int y1, int x2, int y2) const
    {
        const unsigned char* a = pixel(x1, y1);
        const unsigned char* b = pixel(x2, y2);
        int change = 0;
        for (int c = 0; c < 4; ++c)
            change += std::abs(a[c] - b[c]);
        return change < 12;
    }

private:
    const unsigned char* pixel(int x, int y) const { return m_image->getData() + 4 * (y * width() + x); }

    engine::RefPtr<engine::Image> m_image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    bool m_loaded = false;
};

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
    static float barTop(AquariumScene* tank) { return tank->getBands().footerTop; }

    float width() const { return test::ProfileWindow::kWidth; }
    float height() const { return GetParam().height; }
};

} // namespace

// A card's count hangs astride the card picture's foot and its "？" stands low left of its middle; the card is
// drawn short of that foot, so the count reads under it, clear of the buttons below.
TEST_P(AquariumPanelsTest, TheItemCountsHangUnderTheirCards)
{
    ItemLayer* panel = openItemPanel();
    ASSERT_NE(panel, nullptr);
    const auto& cells = panel->getTable()->getCellsInUse();
    ASSERT_GE(cells.size(), 4u);
    const float buttonsTop =
        std::max(panelWindowBox(panel->getUseButton()).getMaxY(), panelWindowBox(panel->getCancelButton()).getMaxY());
    for (engine::extension::TableViewCell* cell : cells)
    {
        SCOPED_TRACE(cell->getIdx());
        auto* card = static_cast<engine::Sprite*>(cell->getChildByTag(ItemLayer::kBackgroundTag));
        const engine::Size size = card->getContentSize();
        engine::Node* count = card->getChildByTag(ItemLayer::kCountTag);
        EXPECT_EQ(count->getAnchorPoint(), Vec2(0.5f, 0.0f));
        EXPECT_EQ(count->getPosition(), Vec2(size.width / 2.0f, -count->getContentSize().height / 2.0f));
        EXPECT_EQ(card->getChildByTag(ItemLayer::kQuestionTag)->getPosition(),
                  Vec2(size.width * 0.45f, size.height * 0.25f));

        // The drawn card: the frame without the clear margin it was trimmed of.
        const engine::SpriteFrame* frame = card->getSpriteFrame();
        ASSERT_NE(frame, nullptr);
        const float scale = panelWindowBox(card).size.height / size.height;
        const float drawnFoot =
            panelWindowBox(card).getMidY() + (frame->getOffset().y - frame->getRect().size.height / 2.0f) * scale;
        const Rect countBox = panelWindowBox(count);
        // The label's box is its line's; its glyphs sit inside it.
        EXPECT_LE(countBox.getMidY() + 0.25f * countBox.size.height, drawnFoot);
        EXPECT_GE(countBox.getMinY(), buttonsTop);
    }
}

// The description strip's icon stands with its left edge on the strip's left edge, over the strip's field: the
// picture has no frame band there.
TEST_P(AquariumPanelsTest, TheDescriptionIconStandsAtTheStripsLeftEdge)
{
    ItemLayer* panel = openItemPanel();
    ASSERT_NE(panel, nullptr);
    panel->tableCellTouched(panel->getTable(), panel->getTable()->cellAtIndex(0));
    runSeconds(0.3f);
    ASSERT_TRUE(panel->getDescriptionPanel()->isVisible());
    const Rect strip = panelWindowBox(panel->getDescriptionPanel());
    engine::Node* iconNode = nullptr;
    for (engine::Node* child : panel->getDescriptionPanel()->getChildren())
    {
        if (!dynamic_cast<engine::Label*>(child))
            iconNode = child;
    }
    ASSERT_NE(iconNode, nullptr);
    const Rect icon = panelWindowBox(iconNode);
    EXPECT_NEAR(icon.getMinX(), strip.getMinX(), 0.01f);
    EXPECT_NEAR(icon.getMidY(), strip.getMidY(), 0.01f);
    EXPECT_LE(icon.getMaxX(), panelWindowBox(panel->getDescriptionLabel()).getMinX());

    const Picture picture("bg_setumei.png");
    ASSERT_TRUE(picture.loaded());
    const int row = picture.height() / 2;
    EXPECT_TRUE(picture.same(4, row, picture.width() / 2, row)) << "field from 4 points in";
}

// The description strip stands on the item panel, under the screen's top row: lower, and smaller where the
// room between them is short. The tank's title row leaves it room; a host with a taller top row may not.
TEST_P(AquariumPanelsTest, TheDescriptionStripStandsBetweenThePanelAndTheTopRow)
{
    AquariumScene* tank = enterTank();
    ASSERT_NE(tank, nullptr);
    // Top rows: the tank's own, then rows ending 90 and 60 points over the panel (the strip is 70 tall on a phone).
    for (const float overPanel : {0.0f, 90.0f, 60.0f})
    {
        SCOPED_TRACE(overPanel);
        ItemLayer* panel = ItemLayer::create();
        ASSERT_NE(panel, nullptr);
        const Rect area = panelWindowBox(panel->getItemArea());
        ScreenBands bands = tank->getBands();
        if (overPanel > 0.0f)
            bands.topRowBottom = area.getMaxY() + overPanel;
        panel->setHostBands(bands);
        tank->addChild(panel, 50);
        panel->tableCellTouched(panel->getTable(), panel->getTable()->cellAtIndex(0));
        runSeconds(0.3f);
        ASSERT_TRUE(panel->getDescriptionPanel()->isVisible());
        EXPECT_TRUE(test::insideBand(panel->getDescriptionPanel(), {area.getMaxY(), bands.topRowBottom}));
        panel->removeFromParent();
        frame();
    }
}

// The row's window stands 10 points in from the panel's left side and ends inside the panel's field; a card it
// cuts is cut there, not on the frame.
TEST_P(AquariumPanelsTest, TheItemRowStandsTenPointsInAndEndsInsideTheField)
{
    ItemLayer* panel = openItemPanel();
    ASSERT_NE(panel, nullptr);
    engine::extension::TableView* table = panel->getTable();
    EXPECT_EQ(table->getPosition(), Vec2(10.0f, 24.0f));
    const engine::Size area = panel->getItemArea()->getContentSize();
    EXPECT_EQ(table->getViewSize(), area * 0.95f);
    // The row holds more cards than the window shows: the last one in view is cut.
    EXPECT_GT(table->getContainer()->getContentSize().width, table->getViewSize().width);

    const Picture picture("bg_itemArea.png");
    ASSERT_TRUE(picture.loaded());
    ASSERT_EQ(picture.width(), static_cast<int>(area.width));
    const int right = static_cast<int>(10.0f + table->getViewSize().width);
    const int row = picture.height() / 2;
    EXPECT_TRUE(picture.same(right, row, picture.width() / 2, row)) << "field just past the row's right end";
}

// The mixing panel docks to the right edge a twentieth of its picture past it, its foot on the tabs' top; the
// picture's clear margins keep the drawn panel on the screen, and the button's ring clear of the footer.
TEST_P(AquariumPanelsTest, TheMixingPanelDocksToTheEdgeOnTheTabs)
{
    // In the mixing tutorial, whose ring circles the button.
    settings()->setTutorialMazeruFlg(false);
    AquariumScene* tank = enterTank();
    ASSERT_NE(tank, nullptr);
    const float bar = barTop(tank);
    ASSERT_GT(bar, 0.0f);
    engine::Sprite* mixing = tank->getBgMazeru();
    ASSERT_TRUE(mixing->isVisible());
    const float scale = GetParam().tablet ? 0.8f : 1.0f;
    const engine::Size size = mixing->getContentSize();
    EXPECT_FLOAT_EQ(mixing->getScale(), scale);
    EXPECT_FLOAT_EQ(mixing->getPositionX(), width() - size.width * 0.45f * scale);
    EXPECT_FLOAT_EQ(mixing->getPositionY(), bar + size.height * 0.5f * scale);
    EXPECT_NEAR(panelWindowBox(mixing).getMinY(), bar, 0.01f);

    // What the panel draws: its frame without the clear margins it was trimmed of.
    const engine::SpriteFrame* frame = mixing->getSpriteFrame();
    ASSERT_NE(frame, nullptr);
    const float drawnRight =
        panelWindowBox(mixing).getMidX() + (frame->getOffset().x + frame->getRect().size.width / 2.0f) * scale;
    EXPECT_LE(drawnRight, width());
    EXPECT_GE(drawnRight, width() - 2.0f) << "docked to the edge";

    engine::ui::Button* button = tank->getBtnMazeru();
    engine::Node* ring = button->getChildByTag(100); // the tutorial ring
    ASSERT_NE(ring, nullptr);
    for (const engine::Node* node : {static_cast<engine::Node*>(button), ring})
    {
        const Rect box = panelWindowBox(node);
        EXPECT_LE(box.getMaxX(), width()) << node->getDescription();
        EXPECT_TRUE(test::insideBand(box, {bar, height()})) << node->getDescription();
    }
}

TEST_P(AquariumPanelsTest, TheItemUsePopupStandsAboveTheFooter)
{
    AquariumScene* tank = enterTank();
    ASSERT_NE(tank, nullptr);
    int type = 202;
    ItemUseLayer* popup = ItemUseLayer::create(&type);
    ASSERT_NE(popup, nullptr);
    popup->setHostBands(tank->getBands());
    PopupHolder::open(tank, popup, 50);
    runSeconds(0.3f);
    const Rect box = panelWindowBox(popup->getBgSprite());
    EXPECT_TRUE(test::insideBand(box, {barTop(tank) + LayoutFit::kGap, height()}));
    EXPECT_NEAR(box.getMidX(), width() / 2.0f, 0.01f);
    // Centred where that clears the footer (the phone), raised only as far as needed elsewhere.
    const float centredFoot = height() / 2.0f - box.size.height / 2.0f;
    EXPECT_NEAR(box.getMinY(), std::max(centredFoot, barTop(tank) + LayoutFit::kGap), 0.01f);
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
    const Rect panel = panelWindowBox(tank->getBgMazeru());
    const auto creatures = tank->getTrevanidLayer()->getChildren();
    ASSERT_EQ(creatures.size(), 1u);
    const Rect restored = panelWindowBox(creatures.at(0));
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
            const Rect box = panelWindowBox(egg);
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
    const Rect later = panelWindowBox(tank->getTrevanidLayer()->getChildren().at(0));
    EXPECT_FALSE(panel.containsPoint(Vec2(later.getMidX(), later.getMidY())));
    GSUtil::getInstance()->setRandomSource(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AquariumPanelsTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);
