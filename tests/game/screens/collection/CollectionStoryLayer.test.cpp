#include "game/screens/collection/CollectionStoryLayer.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GameSettings.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/collection/CollectionFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

const std::string kLongLine = "这是一个很长的故事开头我们一起去看海吧今天的天气真好呀";

/// A valid UTF-8 text: every lead byte followed by its continuation bytes.
bool validUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80         ? 1
                              : (lead >> 5) == 6  ? 2
                              : (lead >> 4) == 14 ? 3
                              : (lead >> 3) == 30 ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        }
        i += length;
    }
    return true;
}

class CollectionStoryLayerTest : public test::CollectionTest
{
protected:
    void SetUp() override
    {
        test::CollectionTest::SetUp();
        // The game's script with the first lines changed: chapter 1's opening is short, chapter 2's long, and
        // chapter 3's starts with two one-byte characters so the cut falls inside a three-byte one.
        const std::string resources = GAME_RESOURCES_DIR;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        engine::ValueMap table = files->getValueMapFromFile(resources + "/StoryInfo.plist");
        std::set<std::string> seen;
        for (engine::Value& row : table["info"].asValueVector())
        {
            engine::ValueMap& fields = row.asValueMap();
            const std::string part = fields["story"].asString() + "/" + fields["oped"].asString();
            if (!seen.insert(part).second)
                continue;
            if (part == "1/0")
                fields["word"] = "短句";
            else if (part == "1/1")
                fields["word"] = "第1章\n开始";
            else if (part == "2/0")
                fields["word"] = kLongLine;
            else if (part == "3/0")
                fields["word"] = "ab" + kLongLine;
        }
        ASSERT_TRUE(files->writeValueMapToFile(table, dir.file("StoryInfo.plist")));
        files->setSearchPaths({dir.path(), resources + "/hd", resources});
        fakeScreen("CollectionScene");
    }

    CollectionStoryLayer* open(int chapter, bool allDone)
    {
        GameSettings* settings = GameSettings::getInstance();
        settings->setCurrentStoryID(chapter);
        settings->setStoryCompFlg(allDone);
        engine::Scene* made = CollectionStoryLayer::createScene();
        show(made);
        return dynamic_cast<CollectionStoryLayer*>(made->getChildByName("CollectionStoryLayer"));
    }

    static std::vector<int> tags(CollectionStoryLayer* list)
    {
        std::vector<int> result;
        for (engine::Node* button : list->getScrollMenu()->getChildren())
            result.push_back(button->getTag());
        return result;
    }

    static std::string firstLine(engine::Node* button)
    {
        for (engine::Node* child : button->getChildren())
        {
            if (auto* label = dynamic_cast<engine::Label*>(child))
                return label->getString();
        }
        return "(none)";
    }
};

TEST_F(CollectionStoryLayerTest, ListsTheChaptersReachedWithTheirEndingsOnceDone)
{
    struct Case
    {
        int chapter;
        bool allDone;
        std::vector<int> tags;
    };
    std::vector<int> all;
    for (int chapter = 1; chapter <= 10; ++chapter)
        all.insert(all.end(), {chapter * 100, chapter * 100 + 1});
    for (const Case& c : {Case{1, false, {100}}, Case{4, false, {100, 101, 200, 201, 300, 301, 400}},
                          Case{3, true, {100, 101, 200, 201, 300, 301}}, Case{10, true, all}})
    {
        SCOPED_TRACE(c.chapter);
        CollectionStoryLayer* list = open(c.chapter, c.allDone);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(tags(list), c.tags);
        EXPECT_EQ(list->getScrollView()->isTouchEnabled(), c.tags.size() > 1) << "a lone opening cannot scroll";
        // The list holds its rows and a row's gap after the last, nothing more.
        const auto& rows = list->getListLayer()->getChildren();
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.chapter));
        const float rowHeight = rows.back()->getContentSize().height;
        EXPECT_NEAR(rows.back()->getBoundingBox().getMinY(), 0.1f * rowHeight, 0.5f);
    }
}

engine::Rect worldBounds(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    const engine::Vec2 origin = node->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    return engine::Rect(origin.x, origin.y, size.width, size.height);
}

// Both part buttons of a chapter lie within its row and under its title.
TEST_F(CollectionStoryLayerTest, PartButtonsStayInTheirRowUnderItsTitle)
{
    CollectionStoryLayer* list = open(3, true);
    const auto& rows = list->getListLayer()->getChildren();
    ASSERT_EQ(rows.size(), 3u);
    for (int chapter = 1; chapter <= 3; ++chapter)
    {
        const engine::Rect row = worldBounds(rows.at(static_cast<size_t>(chapter - 1)));
        ASSERT_EQ(rows.at(static_cast<size_t>(chapter - 1))->getChildrenCount(), 1u);
        const engine::Rect title = worldBounds(rows.at(static_cast<size_t>(chapter - 1))->getChildren().at(0));
        for (int part = 0; part <= 1; ++part)
        {
            SCOPED_TRACE(chapter * 100 + part);
            const engine::Rect button = worldBounds(list->getScrollMenu()->getChildByTag(chapter * 100 + part));
            EXPECT_GE(button.getMinY(), row.getMinY());
            EXPECT_LE(button.getMaxY(), title.getMinY());
        }
    }
}

TEST_F(CollectionStoryLayerTest, FirstLinesAreCutOnACharacterBoundaryAndEndInAnEllipsis)
{
    CollectionStoryLayer* list = open(3, false);
    const std::string shortLine = firstLine(list->getScrollMenu()->getChildByTag(100));
    EXPECT_EQ(shortLine, "短句…");
    EXPECT_EQ(firstLine(list->getScrollMenu()->getChildByTag(101)), "第1章开始…") << "line feeds removed";
    for (int tag : {200, 300})
    {
        SCOPED_TRACE(tag);
        const std::string line = firstLine(list->getScrollMenu()->getChildByTag(tag));
        EXPECT_TRUE(validUtf8(line));
        ASSERT_GE(line.size(), 3u);
        EXPECT_EQ(line.substr(line.size() - 3), "…");
        EXPECT_LE(line.size(), 54u + 3u);
        EXPECT_GE(line.size(), 52u + 3u);
    }
    EXPECT_EQ(firstLine(list->getScrollMenu()->getChildByTag(200)), kLongLine.substr(0, 54) + "…");
    EXPECT_EQ(firstLine(list->getScrollMenu()->getChildByTag(300)), "ab" + kLongLine.substr(0, 51) + "…");
}

TEST_F(CollectionStoryLayerTest, NewMarksShowUntilThePartIsReplayed)
{
    GameSettings::getInstance()->setCollectionZukanNewMark(201, false);
    CollectionStoryLayer* list = open(3, false);
    auto mark = [list](int tag)
    { return list->getScrollMenu()->getChildByTag(tag)->getChildByTag(CollectionStoryLayer::kNewMarkTag); };
    EXPECT_TRUE(mark(100)->isVisible());
    EXPECT_FALSE(mark(201)->isVisible());

    sounds.clear();
    tapOn(list->getScrollMenu()->getChildByTag(100));
    EXPECT_FALSE(mark(100)->isVisible());
    EXPECT_FALSE(list->getScrollMenu()->isEnabled());
    EXPECT_FALSE(GameSettings::getInstance()->getCollectionZukanNewMark(100));
    EXPECT_EQ(GameSettings::getInstance()->getReplayStoryID(), 1);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0].substr(0, 13), "Sound_Tap 0.2");
}

TEST_F(CollectionStoryLayerTest, AReturnShowsTheListWhereItWasAndTheHubStartsItAtTheTop)
{
    GameSettings* settings = GameSettings::getInstance();
    settings->setRoomType(1);
    CollectionStoryLayer* list = open(10, true);
    const auto music = liveMusic();
    ASSERT_EQ(music.size(), 1u) << "the room's music comes back";
    EXPECT_EQ(music[0].first, "BGMRoom");
    EXPECT_FLOAT_EQ(music[0].second, 0.3f);

    ScrollViewEx* view = list->getScrollView();
    const float top = view->getContentSize().height - view->getInnerContainerSize().height;
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, top);
    view->setInnerContainerPosition(engine::Vec2(0.0f, top + 300.0f));

    // Leaving (for a replay) remembers the place; the next list opens there.
    show(engine::Scene::create());
    EXPECT_FLOAT_EQ(settings->getStoryListOffsetY(), top + 300.0f);
    list = open(10, true);
    EXPECT_FLOAT_EQ(list->getScrollView()->getInnerContainerPosition().y, top + 300.0f);

    settings->setStoryListOffsetY(1.0f);
    show(engine::Scene::create());
    settings->setStoryListOffsetY(1.0f);
    list = open(10, true);
    EXPECT_FLOAT_EQ(list->getScrollView()->getInnerContainerPosition().y, top);
}

class StoryListWindowTest : public test::OnProfileWindow<CollectionStoryLayerTest>
{
protected:
    /// A finger put down at (160, `fromY`), moved to `toY` over `steps` frames and lifted.
    void dragList(float fromY, float toY, int steps)
    {
        down(160.0f, fromY);
        for (int step = 1; step <= steps; ++step)
        {
            move(160.0f, fromY + (toY - fromY) * static_cast<float>(step) / static_cast<float>(steps));
            tick();
        }
        up(160.0f, toY);
        tick();
    }

    /// The window the list scrolls in, between the title and the footer, in window points.
    static engine::Rect windowOf(CollectionStoryLayer* list) { return test::worldBox(list->getScrollView()); }

    /// The lowest and highest a row background reaches, in window points.
    static std::pair<float, float> rowsSpan(CollectionStoryLayer* list)
    {
        float low = 1e9f;
        float high = -1e9f;
        for (engine::Node* row : list->getListLayer()->getChildren())
        {
            const engine::Rect box = test::worldBox(row);
            low = std::min(low, box.getMinY());
            high = std::max(high, box.getMaxY());
        }
        return {low, high};
    }
};

// The list scrolls in a window of its own, under the title and the back button and above the footer, so no
// row is drawn or tapped there however far it is dragged.
TEST_P(StoryListWindowTest, ScrollsInAWindowUnderTheTitleAndAboveTheFooter)
{
    CollectionStoryLayer* list = open(10, true);
    ASSERT_NE(list, nullptr);
    const engine::Rect window = windowOf(list);
    const engine::Rect title = test::worldBox(list->getTitleSprite());
    const engine::Rect back = test::worldBox(list->getBackItem());
    const MenuComponent* footer = MenuComponent::findFor(list);
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(test::insideBand(window, {footer->getBarTop(), std::min(title.getMinY(), back.getMinY())}, 0.5f));
    EXPECT_TRUE(list->getScrollView()->isClippingEnabled());
    // At the top the first row stands where it would under a window reaching the screen's top.
    EXPECT_NEAR(rowsSpan(list).second, std::min(window.getMaxY(), GetParam().height - 75.0f), 0.5f);

    // Rows dragged up under the title and the back button: a tap on the title replays nothing, one on the back
    // button goes back.
    dragList(window.getMinY() + 20.0f, window.getMaxY() - 10.0f, 12);
    ticks(120);
    GameSettings::getInstance()->setReplayStoryID(0);
    tapOn(list->getTitleSprite());
    ticks(2);
    EXPECT_EQ(GameSettings::getInstance()->getReplayStoryID(), 0) << "a row under the title took the tap";
    tapOn(list->getBackItem());
    ticks(40);
    EXPECT_EQ(GameSettings::getInstance()->getReplayStoryID(), 0);
    EXPECT_EQ(screensMade, std::vector<std::string>{"CollectionScene"});
}

// However it is flung or dragged past either end, the list comes to rest within its rows: the first row at
// the window's top, or the last one just above the window's bottom, never an empty stretch beyond.
TEST_P(StoryListWindowTest, RestsWithinItsRowsAtBothEndsAfterDrags)
{
    for (int chapter : {3, 10})
    {
        SCOPED_TRACE(chapter);
        // As the hub opens it, once the last list has gone.
        show(engine::Scene::create());
        GameSettings::getInstance()->setStoryListOffsetY(1.0f);
        CollectionStoryLayer* list = open(chapter, false);
        ASSERT_NE(list, nullptr);
        const engine::Rect window = windowOf(list);
        const float rowHeight = list->getListLayer()->getChildren().at(0)->getContentSize().height;
        const float top = rowsSpan(list).second;

        for (int fling = 0; fling < 6; ++fling)
            dragList(window.getMinY() + 10.0f, window.getMaxY() - 10.0f, 3);
        dragList(window.getMinY() + 10.0f, window.getMaxY() - 10.0f, 30);
        ticks(240);
        const auto [low, high] = rowsSpan(list);
        if (high - low <= window.size.height)
        {
            EXPECT_NEAR(high, top, 0.5f) << "rows that fit the window do not move";
        }
        else
        {
            EXPECT_GE(low, window.getMinY() - 0.5f) << "the last row shows whole";
            // The end may gain up to a line of text, so that the window's top edge rests off a row's text.
            float line = 0.0f;
            for (engine::Node* child : list->getScrollMenu()->getChildren().at(0)->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(child))
                    line = label->getContentSize().height;
            EXPECT_LE(low - window.getMinY(), 0.1f * rowHeight + line + 0.5f) << "no empty stretch after the last row";
        }

        for (int fling = 0; fling < 6; ++fling)
            dragList(window.getMaxY() - 10.0f, window.getMinY() + 10.0f, 3);
        ticks(240);
        EXPECT_NEAR(rowsSpan(list).second, top, 0.5f) << "back at the top";
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, StoryListWindowTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);

} // namespace
