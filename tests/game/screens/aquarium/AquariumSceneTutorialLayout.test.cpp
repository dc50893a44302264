// The aquarium's first tutorial on the generated art, at the design sizes of the small phone, the phone and the
// tablet: at every step its bubble leaves in sight what the step points at (the item button with its ring and
// hand, the egg, the creature it grows into, the creatures to catch with their rings and hands, the heroine
// button), and stays off the title row, the item button and the footer.
#include "engine/core/Rect.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/InsideBand.h"
#include "game/screens/NodeBox.h"
#include "game/screens/OnProfileWindow.h"
#include "game/screens/ProfileWindows.h"
#include "game/screens/Serifu.h"
#include "game/screens/WidgetFixture.h"
#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/aquarium/ItemLayer.h"
#include "game/screens/aquarium/Trevanid.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

using engine::Vec2;

/// A node's box together with its shown children's (a ring, a hand, the count line under the title).
engine::Rect treeBox(const engine::Node* node)
{
    return NodeBox::withDescendants(node, true);
}

std::string describe(const engine::Rect& box)
{
    return "(" + std::to_string(box.getMinX()) + ", " + std::to_string(box.getMinY()) + ") - (" +
           std::to_string(box.getMaxX()) + ", " + std::to_string(box.getMaxY()) + ")";
}

class AquariumSceneTutorialLayoutTest : public test::OnProfileWindow<test::WidgetTest>
{
protected:
    void SetUp() override
    {
        OnProfileWindow::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* sheet : {"Trevanid_Trevanid.plist", "Tutorial_TurorialSheet.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        GameSettings* settings = GameSettings::getInstance();
        settings->setSESound(false);
        settings->setBGMSound(false);
        settings->setAquariumNo(0);
        settings->setTutorialFlg(false);
        settings->setTutorialMazeruFlg(false);
        settings->setTutorialStep(3);
    }

    void TearDown() override
    {
        if (screen)
            screen->removeFromParent();
        screen = nullptr;
        GSUtil::getInstance()->setRandomSource(nullptr);
        OnProfileWindow::TearDown();
    }

    /// Where the shown bubble is wrong while `seconds` pass (creatures bob): over one of `pointedAt`, or over the
    /// title row, the item button or the footer, or off the screen.
    /// `pointedAt` with what they hold (rings, hands); `creatures` growing creatures alone (a final stage's pulse
    /// spreads out as it fades).
    void expectClear(const std::string& step, const std::vector<engine::Node*>& pointedAt,
                     const std::vector<engine::Node*>& creatures = {}, float seconds = 1.0f)
    {
        SCOPED_TRACE(step);
        engine::Sprite* bubble = screen->getTutorialBubble();
        ASSERT_TRUE(bubble->isVisible());
        const float footerTop = screen->getBands().footerTop;
        ASSERT_GT(footerTop, 0.0f);
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); i += 10)
        {
            frames(10);
            const engine::Rect box = NodeBox::world(bubble);
            const engine::Rect header =
                treeBox(screen->getTitle()).unionWithRect(NodeBox::world(screen->getBackItem()));
            EXPECT_GT(box.getMinX(), 0.0f);
            EXPECT_LT(box.getMaxX(), test::ProfileWindow::kWidth);
            EXPECT_TRUE(test::insideBand(box, {footerTop, header.getMinY()}))
                << "the bubble, off the title row and the footer";
            EXPECT_FALSE(box.intersectsRect(treeBox(screen->getBtnItem())))
                << "the bubble " << describe(box) << " is on the item button "
                << describe(treeBox(screen->getBtnItem()));
            for (engine::Node* target : pointedAt)
            {
                EXPECT_FALSE(box.intersectsRect(treeBox(target)))
                    << "the bubble " << describe(box) << " covers " << describe(treeBox(target));
            }
            for (engine::Node* creature : creatures)
            {
                EXPECT_FALSE(box.intersectsRect(NodeBox::world(creature)))
                    << "the bubble " << describe(box) << " covers the creature " << describe(NodeBox::world(creature));
            }
        }
    }

    /// The line has typed out, then a tap goes on.
    void nextLine()
    {
        for (int i = 0; i < 600 && !screen->getSerifu()->isSerifuFinished(); ++i)
            frame();
        screen->tutorialTapped();
        frame();
    }

    void waitForLine()
    {
        for (int i = 0; i < 600 && !screen->getSerifu()->isSerifuFinished(); ++i)
            frame();
    }

    std::vector<engine::Node*> catchable() const
    {
        std::vector<engine::Node*> sprites;
        for (engine::Node* child : screen->getTrevanidLastLayer()->getChildren())
            sprites.push_back(child);
        return sprites;
    }

    AquariumScene* screen = nullptr;
};

} // namespace

TEST_P(AquariumSceneTutorialLayoutTest, TheBubbleLeavesWhatEachStepPointsAtInSight)
{
    for (const uint32_t seed : {44u, 2026u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameSettings::getInstance()->setTutorialStep(3);
        GSUtil::getInstance()->seedRandom(seed);
        screen = AquariumScene::create();
        ASSERT_NE(screen, nullptr);
        scene->addChild(screen);
        frames(40);

        // The item button, ringed, with the hand under it.
        expectClear("item button", {screen->getHand()});
        screen->itemTapped();
        frames(10);
        // The item panel opened: the bubble's lines stay above it, under the title row.
        const engine::Rect items = NodeBox::world(ItemLayer::getInstance()->getItemArea());
        EXPECT_TRUE(test::insideBand(screen->getTutorialBubble(), {items.getMaxY(), screen->getBands().topRowBottom}))
            << "the bubble over the item panel";
        // The egg comes in and the panel closes.
        screen->addTamago(0);
        screen->itemLayerClosed();
        ASSERT_EQ(screen->growingCreatures().size(), 1u);
        engine::Node* egg = screen->growingCreatures().at(0)->getSprite();
        waitForLine();
        expectClear("egg placed", {}, {egg});
        for (const char* line : {"line 106", "line 107", "line 108"})
        {
            nextLine();
            waitForLine();
            expectClear(line, {}, {egg});
        }
        // The item-use popup speeds the egg up into its final stage.
        nextLine();
        screen->itemUseCloseTapped();
        frames(100);
        ASSERT_EQ(screen->growingCreatures().size(), 1u);
        engine::Node* grown = screen->growingCreatures().at(0)->getSprite();
        ASSERT_NE(grown, egg);
        waitForLine();
        expectClear("grown", {}, {grown});

        // It hatches the creatures to catch.
        for (Trevanid* final : screen->growingCreatures())
        {
            const Vec2 at = final->getSprite()->getPosition();
            tap(at.x, at.y);
        }
        frames(70);
        ASSERT_GE(catchable().size(), 3u);
        waitForLine();
        expectClear("hatched", catchable());
        nextLine();
        frames(40);
        waitForLine();
        expectClear("catch guide", catchable(), {}, 2.0f);

        // All caught, the heroine button with its ring and hand.
        screen->tutorialTapped();
        screen->setZukanCnt(0, 1);
        std::vector<Vec2> spots;
        for (engine::Node* sprite : catchable())
            spots.push_back(sprite->getPosition());
        for (const Vec2& spot : spots)
            screen->huntTrevanid(spot);
        frames(150);
        waitForLine();
        frames(40);
        ASSERT_TRUE(screen->getBtnNavi()->isVisible());
        expectClear("heroine button", {screen->getBtnNavi(), screen->getHand()});

        screen->removeFromParent();
        screen = nullptr;
        frames(2);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, AquariumSceneTutorialLayoutTest, ::testing::ValuesIn(test::kProfileWindows),
                         test::profileName);

TEST_P(AquariumSceneTutorialLayoutTest, TheMixingBubbleLeavesThePanelInSight)
{
    GameSettings* settings = GameSettings::getInstance();
    settings->setTutorialFlg(true);
    settings->setTutorialStep(-1);
    screen = AquariumScene::create();
    ASSERT_NE(screen, nullptr);
    scene->addChild(screen);
    frames(40);
    waitForLine();
    // Lines 300 to 304: the button ringed with the hand on it, then the meter's good zone ringed.
    for (const char* line : {"line 300", "line 301", "line 302", "line 303", "line 304"})
    {
        expectClear(line, {screen->getBgMazeru()});
        nextLine();
        frames(40);
        waitForLine();
    }
    EXPECT_EQ(settings->getTutorialStep(), -1);
}
