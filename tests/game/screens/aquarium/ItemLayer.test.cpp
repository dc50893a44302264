/*
 * Exercises the aquarium's item panel: the fixture writes the art sizes, a scroll-bar image and an
 * item table, then each test opens the tank and its panel through `openPanel` and drives it by
 * real taps or by direct calls. Stock lives in the `ItemStockInfoDM` record under "ItemID_<id>";
 * `stock` writes it before the panel opens, and `saved` reads it back afterwards. The cases cover
 * the cells and their counts, eggs against time items, the free cell and the tank's room, and the
 * ways the panel closes. Further cases cover the tutorial lock, the out-of-stock message and the
 * scroll bar. Two cases kill the use at each write of the tank's checkpoint, to show the item is
 * paid together with its effect or not at all.
 */
#include "game/screens/aquarium/ItemLayer.h"

#include "engine/core/RefPtr.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/extension/TableViewCell.h"

#include "game/data/ItemStockInfoDM.h"
#include "game/screens/AquariumFixture.h"
#include "game/screens/InsideBand.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/StepKill.h"
#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/aquarium/ScrollBarView.h"
#include "game/screens/aquarium/Trevanid.h"

#include <gtest/gtest.h>

using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace
{

// Every test starts in normal play with a three-cell table; a test that needs another state
// changes the settings or the table before calling `openPanel`. `screen` is set only by
// `openPanel` and is removed in `TearDown`.
class ItemLayerTest : public test::AquariumFixture
{
protected:
    void SetUp() override
    {
        AquariumFixture::SetUp();
        // Stops here when the base setup already failed fatally, so no art or table is written
        // onto a broken fixture.
        if (HasFatalFailure())
            return;
        // Three cells, 100, 101 and 200, which is the list the first test expects from
        // `getItemIds`.
        writeItems(3);
        // The 300 × 200 item area is what the 190-point cell height in the first test is 0.95 of,
        // and what the button and cell positions below are measured against.
        for (const auto& f : std::initializer_list<std::pair<const char*, std::pair<int, int>>>{
                 {"bg_itemArea.png", {300, 200}},
                 {"bg_setumei.png", {300, 70}},
                 {"bg_item.png", {70, 100}},
                 {"btn_yameru.png", {100, 40}},
                 {"btn_tukau.png", {100, 40}},
                 {"img_hand01", {40, 40}},
                 {"img_circle03", {60, 60}},
                 {"img_circle04", {60, 60}},
             })
            addFrame(f.first, f.second.first, f.second.second);
        // One icon for each id a table here can list: 100, 101 and 200 always, plus 201 to 205
        // when `writeItems(8)` runs.
        for (int id : {100, 101, 200, 201, 202, 203, 204, 205})
            addFrame(engine::StringUtils::format("item_icon_%d", id), 100, 100);
        test::writeRgbaPng(dir.file("scrollbar_horizontal.png"), 20, 10,
                           [](int, int) { return engine::Color4B(255, 0, 0, 255); });
        test::writePlist(dir.file("moto.plist"), particles(0.2f));
        // Drops the cached file lookups, so the files just written are the ones the panel loads.
        files()->purgeCachedEntries();
        // Both tutorials are marked done, which is why the first test expects no panel hand.
        playing();
    }

    void TearDown() override
    {
        // The scene owns `screen`; it is taken out before the base teardown so nothing of the tank
        // outlives the fixture.
        if (screen)
            screen->removeFromParent();
        screen = nullptr;
        AquariumFixture::TearDown();
    }

    /// Item table: 100 free egg, a row without "shop_id" (skipped), 101 egg, 200 time item (10 s), then
    /// more time items up to `count` cells.
    void writeItems(int count)
    {
        engine::ValueVector rows;
        // Each listed row gets its id, its name and the description "about <name>"; the egg's text
        // is checked after its cell is tapped.
        const auto row = [](int id, const char* name, ValueMap extra = {})
        {
            extra["shop_id"] = Value(id);
            extra["name"] = Value(name);
            extra["description"] = Value(std::string("about ") + name);
            return Value(extra);
        };
        rows.push_back(row(100, "Free egg"));
        // This row has no "shop_id", and the panel's id list leaves it out: three rows with ids
        // give three cells.
        rows.push_back(Value(ValueMap{{"name", Value("no id")}}));
        rows.push_back(row(101, "Egg"));
        // The time is a string, and the time-item tests expect growth of 10 seconds per use from
        // it.
        rows.push_back(row(200, "Clock", {{"time", Value("10")}}));
        // With `count` 3 the loop adds nothing (201 < 201 is false); with 8 it adds 201 to 205,
        // giving eight cells.
        for (int id = 201; id < 201 + count - 3; ++id)
            rows.push_back(row(id, "More", {{"time", Value("5")}}));
        writeTable("ItemList", {{"arr", Value(rows)}});
    }

    static GameSettings* settings() { return GameSettings::getInstance(); }

    // Flags on and step -1 are the state the tests read as "tutorials done"; the tutorial test
    // sets both flags off and step 5 instead.
    static void playing()
    {
        settings()->setTutorialFlg(true);
        settings()->setTutorialMazeruFlg(true);
        settings()->setTutorialStep(-1);
    }

    // The count is stored as a string, as `saved` expects to read it. A failed save ends only this
    // helper, not the calling test.
    static void stock(int id, int count)
    {
        ItemStockInfoDM* record = ItemStockInfoDM::create();
        record->getData()->setObject(engine::__String::createWithFormat("%d", count),
                                     engine::StringUtils::format("ItemID_%d", id));
        ASSERT_TRUE(record->save());
    }
    /// The count as saved on disk.
    static int saved(int id)
    {
        // Gives -1 when no key exists, so a never-written record can be told apart from a stock of
        // zero.
        ItemStockInfoDM* record = ItemStockInfoDM::create();
        auto* value = dynamic_cast<engine::__String*>(
            record->getData()->objectForKey(engine::StringUtils::format("ItemID_%d", id)));
        return value ? value->intValue() : -1;
    }

    /// Opens the tank and its item panel, and lets the panel slide to rest.
    ItemLayer* openPanel()
    {
        screen = AquariumScene::create();
        EXPECT_NE(screen, nullptr);
        scene->addChild(screen);
        frame();
        screen->itemTapped();
        // Lets the panel slide to rest; the first test checks that it ends at (0, 0), and the
        // fixed tap positions assume that rest place.
        runSeconds(0.2f);
        return ItemLayer::getInstance();
    }

    engine::extension::TableViewCell* cell(int idx) { return ItemLayer::getInstance()->getTable()->cellAtIndex(idx); }
    engine::Node* part(int idx, int tag)
    {
        // Every part of a cell hangs under its background node, not directly under the cell.
        return cell(idx)->getChildByTag(ItemLayer::kBackgroundTag)->getChildByTag(tag);
    }
    std::string count(int idx) { return static_cast<engine::Label*>(part(idx, ItemLayer::kCountTag))->getString(); }
    void touchCell(int idx)
    {
        ItemLayer* panel = ItemLayer::getInstance();
        // Selects a cell through the table callback, with no touch; the stock test uses `tap` on
        // the cell's window position instead.
        panel->tableCellTouched(panel->getTable(), cell(idx));
    }

    // Panel 300 x 200 at rest with its lower left corner at (10, 112.5); table at (7.5, 24) inside it.
    static Vec2 cellCentre(int idx) { return Vec2(17.5f + 74.0f * idx + 37.0f, 112.5f + 24.0f + 60.0f); }
    // Window positions of the use and cancel buttons when the panel is at rest, like `cellCentre`.
    static constexpr Vec2 kUseButton{105.0f, 144.5f};
    static constexpr Vec2 kCancelButton{215.0f, 144.5f};

    // Counts every node in the creature layer, so each egg the panel adds raises it by one.
    int creatures() const { return static_cast<int>(screen->getTrevanidLayer()->getChildrenCount()); }

    /// `node`'s box in window coordinates (nodes here are neither rotated nor skewed).
    static engine::Rect windowBox(const engine::Node* node)
    {
        // Only two corners are mapped, which gives the true box only while no node in the chain is
        // rotated or skewed.
        const engine::Size size = node->getContentSize();
        const Vec2 low = node->convertToWorldSpace(Vec2::ZERO);
        const Vec2 high = node->convertToWorldSpace(Vec2(size.width, size.height));
        return engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    }

    AquariumScene* screen = nullptr;
};

} // namespace

TEST_F(ItemLayerTest, CellsShowTheListedItemsWithTheirStock)
{
    // Only 101 is stocked: 100 is free and shows "∞", and 200 has no record, so it shows "x0".
    stock(101, 2);
    ItemLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getItemIds(), (std::vector<int>{100, 101, 200}));
    EXPECT_EQ(panel->getParent()->getTag(), 900);
    EXPECT_EQ(panel->getPosition(), Vec2(0.0f, 0.0f)); // slid up to its place
    EXPECT_TRUE(screen->getCloseSprite()->isVisible());
    EXPECT_FALSE(screen->getBtnItem()->isVisible());
    const engine::Size size = panel->cellSizeForTable(panel->getTable());
    EXPECT_EQ(size.width, 74.0f);
    EXPECT_FLOAT_EQ(size.height, 200.0f * 0.95f);
    EXPECT_EQ(count(0), "∞");
    EXPECT_EQ(count(1), "x2");
    EXPECT_EQ(count(2), "x0");
    EXPECT_EQ(static_cast<engine::Label*>(part(1, ItemLayer::kNameTag))->getString(), "Egg");
    EXPECT_TRUE(part(1, ItemLayer::kIconTag)->isVisible());
    EXPECT_FALSE(part(1, ItemLayer::kQuestionTag)->isVisible());
    // With no cell chosen yet, the use button is off and drawn at opacity 120.
    EXPECT_FALSE(panel->getUseButton()->isEnabled());
    EXPECT_EQ(panel->getUseButton()->getOpacity(), 120);
    EXPECT_FALSE(panel->getTutorialLock());
    EXPECT_EQ(panel->getHand(), nullptr); // mixing tutorial done
}

TEST_F(ItemLayerTest, CountsAndDescriptionStayClearOfButtonsAndEdges)
{
    ItemLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Selecting cell 1 opens the description, and 0.3 s lets it settle before the boxes are
    // measured.
    touchCell(1);
    runSeconds(0.3f);
    for (int idx = 0; idx < 3; ++idx)
    {
        SCOPED_TRACE(idx);
        const engine::Rect counted = windowBox(part(idx, ItemLayer::kCountTag));
        EXPECT_FALSE(counted.intersectsRect(windowBox(panel->getUseButton())));
        EXPECT_FALSE(counted.intersectsRect(windowBox(panel->getCancelButton())));
    }
    const engine::Rect box = windowBox(panel->getDescriptionPanel());
    EXPECT_TRUE(test::insideBand(windowBox(panel->getDescriptionLabel()), {box.getMinY(), box.getMaxY()}));
}

TEST_F(ItemLayerTest, EggsComeFromTheStockAndTheCountIsSavedAfterTheTank)
{
    stock(101, 2);
    ItemLayer* panel = openPanel();
    // Real fingers: the cell, then the use button.
    tap(cellCentre(1).x, cellCentre(1).y);
    // `cellCentre(1)` is (10 + 7.5 + 74 + 37, 112.5 + 24 + 60) = (128.5, 196.5), on the second
    // cell.
    EXPECT_EQ(panel->getSelectedIndex(), 1);
    EXPECT_TRUE(panel->getDescriptionPanel()->isVisible());
    EXPECT_EQ(panel->getDescriptionLabel()->getString(), "about Egg");
    EXPECT_TRUE(panel->getUseButton()->isEnabled());
    tap(kUseButton.x, kUseButton.y);
    // One egg used: a creature appears, the saved stock drops from 2 to 1, and the cell shows
    // "x1".
    EXPECT_EQ(creatures(), 1);
    EXPECT_EQ(saved(101), 1);
    EXPECT_EQ(count(1), "x1");
    // The tank was checkpointed before the stock was written.
    EXPECT_EQ(settings()->getTrevanidCnt(0), 1);

    panel->useTapped();
    EXPECT_EQ(creatures(), 2);
    EXPECT_EQ(saved(101), 0);
    EXPECT_EQ(count(1), "x0");
    // At zero stock the button turns off again.
    EXPECT_FALSE(panel->getUseButton()->isEnabled());
    panel->useTapped(); // no stock: nothing
    EXPECT_EQ(creatures(), 2);
    EXPECT_EQ(saved(101), 0);
}

// An egg from the stock, killed at each write boundary of the tank's checkpoint: after the restart the egg is
// in the tank and the stock one lower, or neither.
TEST_F(ItemLayerTest, AnEggKilledAtAnyWriteIsPaidOnceOrNotAtAll)
{
    stock(101, 2);
    ItemLayer* panel = openPanel();
    touchCell(1);
    // A checkpoint is saved first, so every round starts from a known state on disk.
    screen->saveCheckpoint();
    // Snapshots the three records the checkpoint writes, so each round can start from the same
    // files.
    const test::StepKill records({"ZukanData", "GameData", "ItemStockData"});
    for (const char* at : {"start", "intent", "ZukanData", "GameData", "ItemStockData", "done"})
    {
        SCOPED_TRACE(at);
        ASSERT_TRUE(test::StepKill::kill(at, [panel] { panel->useTapped(); }));
        // Only a kill at "start" leaves the egg unpaid; from "intent" on, the reloaded tank holds
        // the egg and the stock reads 1.
        const bool used = std::string(at) != "start";
        const engine::ValueMap game = files()->getValueMapFromFile(DataFiles::recordPath("GameData"));
        EXPECT_EQ(game.at("TrevanidCntKey_0").asInt(), used ? 1 : 0);
        EXPECT_EQ(saved(101), used ? 1 : 2);
        // Puts the three records back to their snapshot before the next kill point.
        records.restore();
    }
}

// A time item killed at each write boundary of the checkpoint that pays it: after the restart the saved
// creature has grown by the item's time and the stock is one lower, or neither.
TEST_F(ItemLayerTest, ATimeItemKilledAtAnyWriteIsPaidOnceOrNotAtAll)
{
    stock(200, 2);
    ItemLayer* panel = openPanel();
    const auto young = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    // A stage-1 creature without "last" still grows, so the time item has something to speed up.
    young->initTrevanid(screen->getTrevanidLayer(), 102, 1, {}, {}, Vec2(200, 300));
    touchCell(2);
    screen->saveCheckpoint();
    const auto grown = []
    {
        const engine::ValueMap game = files()->getValueMapFromFile(DataFiles::recordPath("GameData"));
        // Reads the first creature of tank 0 straight from the saved file, not from the live node.
        return game.at("TrevanidMapInfo_0_0").asValueMap().at("disp_time").asFloat();
    };
    const float before = grown();
    const test::StepKill records({"ZukanData", "GameData", "ItemStockData"});
    for (const char* at : {"start", "intent", "ZukanData", "GameData", "ItemStockData", "done"})
    {
        SCOPED_TRACE(at);
        ASSERT_TRUE(test::StepKill::kill(at, [panel] { panel->useTapped(); }));
        const bool used = std::string(at) != "start";
        // A paid use adds the item's 10 seconds, and an unpaid one adds nothing.
        EXPECT_NEAR(grown(), used ? before + 10.0f : before, 0.1f);
        EXPECT_EQ(saved(200), used ? 1 : 2);
        records.restore();
    }
}

TEST_F(ItemLayerTest, TheFreeCellNeedsNoStockButRoomInTheTank)
{
    ItemLayer* panel = openPanel();
    touchCell(0);
    EXPECT_TRUE(panel->getUseButton()->isEnabled());
    // Five uses give four creatures: the fifth finds the tank full and adds none.
    for (int i = 0; i < 5; ++i)
        panel->useTapped();
    EXPECT_EQ(creatures(), 4); // the tank holds four
    EXPECT_EQ(count(0), "∞");
    // Zero here, unlike the -1 for the tutorial egg, shows that a record for id 100 exists after
    // these uses, while the cell still shows "∞".
    EXPECT_EQ(saved(100), 0);
}

TEST_F(ItemLayerTest, TimeItemsSpeedUpOnlyGrowingCreatures)
{
    stock(200, 2);
    ItemLayer* panel = openPanel();
    const auto final = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    final->initTrevanid(screen->getTrevanidLayer(), 104, 1, {}, {{"last", Value(1)}}, Vec2(100, 300));
    touchCell(2);
    panel->useTapped();
    // A final-stage creature is not growing, so the use spends nothing and the count stays "x2".
    EXPECT_EQ(saved(200), 2); // only a final-stage creature: nothing
    EXPECT_EQ(count(2), "x2");

    const auto young = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    young->initTrevanid(screen->getTrevanidLayer(), 102, 1, {}, {}, Vec2(200, 300));
    const float before = young->getMapInfo().at("disp_time").asFloat();
    panel->useTapped();
    EXPECT_NEAR(young->getMapInfo().at("disp_time").asFloat(), before + 10.0f, 0.1f);
    EXPECT_EQ(saved(200), 1);
    EXPECT_EQ(count(2), "x1");
    EXPECT_TRUE(panel->getUseButton()->isEnabled()); // time items leave the button alone
    panel->useTapped();
    // The second use spends the last item; the third finds no stock, so the growth totals 20
    // seconds rather than 30.
    panel->useTapped();
    EXPECT_EQ(saved(200), 0);
    EXPECT_NEAR(young->getMapInfo().at("disp_time").asFloat(), before + 20.0f, 0.1f);
}

TEST_F(ItemLayerTest, ClosingByTapOutsideOrCancel)
{
    openPanel();
    // A tap inside the panel, away from both buttons, keeps it open.
    tap(160.0f, 120.0f); // on the panel, between the buttons
    frame();
    EXPECT_NE(ItemLayer::getInstance(), nullptr);
    tap(160.0f, 500.0f); // above it
    frame();
    EXPECT_EQ(ItemLayer::getInstance(), nullptr);
    // Closing also removes the holder tagged 900 and brings back the item button.
    EXPECT_EQ(screen->getChildByTag(900), nullptr);
    EXPECT_TRUE(screen->getBtnItem()->isVisible());
    EXPECT_FALSE(screen->getCloseSprite()->isVisible());

    screen->itemTapped();
    runSeconds(0.2f);
    ASSERT_NE(ItemLayer::getInstance(), nullptr);
    tap(kCancelButton.x, kCancelButton.y);
    frame();
    EXPECT_EQ(ItemLayer::getInstance(), nullptr);
}

TEST_F(ItemLayerTest, TutorialLocksThePanelAndTheFirstEggClosesIt)
{
    settings()->setTutorialFlg(false);
    settings()->setTutorialMazeruFlg(false);
    // Step 5 with both flags off puts the panel in the first tutorial, where it locks.
    settings()->setTutorialStep(5);
    ItemLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->getTutorialLock());
    EXPECT_FALSE(panel->getCancelButton()->isEnabled());
    // The cancel button is off and dimmed like the unused use button, so the only way out is the
    // tutorial egg.
    EXPECT_EQ(panel->getCancelButton()->getOpacity(), 120);
    // The hand points at cell 0 only.
    EXPECT_TRUE(part(0, ItemLayer::kHandTag)->isVisible());
    EXPECT_TRUE(part(0, ItemLayer::kRingTag)->isVisible());
    EXPECT_FALSE(part(1, ItemLayer::kHandTag)->isVisible());
    ASSERT_NE(panel->getHand(), nullptr);
    EXPECT_FALSE(panel->getHand()->isVisible());

    tap(160.0f, 500.0f);
    frame();
    EXPECT_EQ(ItemLayer::getInstance(), panel); // locked

    // A zero-stock cell before the first tutorial ends only disables the button.
    touchCell(1);
    EXPECT_EQ(panel->getChildByTag(900), nullptr);
    EXPECT_FALSE(panel->getUseButton()->isEnabled());

    touchCell(0);
    EXPECT_FALSE(part(0, ItemLayer::kHandTag)->isVisible());
    // Choosing cell 0 moves the hand from the cell onto the use button.
    EXPECT_TRUE(panel->getHand()->isVisible()); // now on the use button
    panel->useTapped();
    EXPECT_EQ(creatures(), 1);
    EXPECT_EQ(screen->growingCreatures().at(0)->getID(), 100); // the tutorial egg
    // The tutorial egg leaves the stock record untouched, so the key is still missing.
    EXPECT_EQ(saved(100), -1);                                 // stock untouched
    frame();
    // The panel closes itself one frame after the tutorial egg, and the item button returns.
    EXPECT_EQ(ItemLayer::getInstance(), nullptr);
    EXPECT_TRUE(screen->getBtnItem()->isVisible());
}

TEST_F(ItemLayerTest, OutOfStockOpensTheMessageAndComesBack)
{
    ItemLayer* panel = openPanel();
    // Cell 2 holds item 200 with no stock, so outside the tutorial a message of type 1200 opens in
    // the holder on the panel.
    touchCell(2);
    engine::Node* holder = panel->getChildByTag(900);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(PopupHolder::isMessageOpen(panel));
    ASSERT_NE(MessageLayer::getInstance(), nullptr);
    EXPECT_EQ(MessageLayer::getInstance()->getMsgType(), 1200);
    EXPECT_TRUE(panel->getDimLayer()->isVisible());
    // While the message is up, the panel is dimmed and its table ignores touches.
    EXPECT_FALSE(panel->getTable()->isTouchEnabled());
    EXPECT_FALSE(panel->getUseButton()->isEnabled());
    // While the message is up a tap outside does not close the panel.
    tap(160.0f, 500.0f);
    frame();
    EXPECT_EQ(ItemLayer::getInstance(), panel);

    // Its stop button hands the closing back to the panel.
    MessageLayer::getInstance()->noTapped(nullptr);
    EXPECT_EQ(panel->getChildByTag(900), nullptr);
    EXPECT_FALSE(panel->getDimLayer()->isVisible());
    EXPECT_TRUE(panel->getTable()->isTouchEnabled());
}

TEST_F(ItemLayerTest, ScrollingTheRowShowsItsBar)
{
    // Rewrites the table before the panel opens, so it lists eight cells and has room to scroll.
    writeItems(8);
    ItemLayer* panel = openPanel();
    ScrollBarView* bar = panel->getScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVertical());
    // A 50-point scroll; 0.1 s later the bar is shown at full height.
    panel->getTable()->setContentOffset(Vec2(-50.0f, 0.0f));
    runSeconds(0.1f);
    EXPECT_EQ(bar->getBar()->getScaleY(), 1.0f);
    // Shown, it runs inside the panel and crosses neither button.
    const engine::Rect shown = windowBox(bar->getBar());
    EXPECT_FALSE(shown.intersectsRect(windowBox(panel->getUseButton())));
    EXPECT_FALSE(shown.intersectsRect(windowBox(panel->getCancelButton())));
    const engine::Rect area = windowBox(panel->getItemArea());
    EXPECT_TRUE(test::insideBand(shown, {area.getMinY(), area.getMaxY()}));
    // Left alone for 0.7 s more, the bar shrinks to zero height.
    runSeconds(0.7f);
    EXPECT_EQ(bar->getBar()->getScaleY(), 0.0f);
}

TEST_F(ItemLayerTest, TheCloseMarkStandsInPlaceOfTheBackButtonAndTheMixingPanelStepsAside)
{
    // While the panel is open, the close mark replaces the back item and the mixing panel is
    // hidden; closing puts both back.
    openPanel();
    ASSERT_NE(ItemLayer::getInstance(), nullptr);
    EXPECT_TRUE(screen->getCloseSprite()->isVisible());
    EXPECT_FALSE(screen->getBackItem()->isVisible());
    EXPECT_FALSE(screen->getBgMazeru()->isVisible());
    tap(160.0f, 500.0f); // above the panel: it closes
    frame();
    ASSERT_EQ(ItemLayer::getInstance(), nullptr);
    EXPECT_FALSE(screen->getCloseSprite()->isVisible());
    EXPECT_TRUE(screen->getBackItem()->isVisible());
    EXPECT_TRUE(screen->getBgMazeru()->isVisible());
}
