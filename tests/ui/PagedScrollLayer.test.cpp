/*
 * Tests PagedScrollLayer with real touches on a 320 x 480 view. It covers when a swipe starts
 * sliding, how far it must travel to change page, how circular mode rotates the pages so the shown
 * one returns to the middle, and which touches the layer refuses. The fixture builds a fresh
 * three-page layer, records the delegate's calls, and steps frames until the layer's moving flag
 * clears. Distances in the comments count from where sliding began, 31 points from landing.
 */
#include "engine/ui/PagedScrollLayer.h"

#include "UiFixture.h"

#include <cmath>
#include <string>
#include <vector>

using engine::Layer;
using engine::PagedScrollLayer;
using engine::Size;
using engine::Vec2;

namespace
{

// The default perspective camera maps a screen point to 0.9967 of a point on the z = 0 plane.
constexpr float kTouchSlack = 0.5f;

// The do/while (0) wrapper makes both checks one statement; each axis may be off by kTouchSlack.
#define EXPECT_NEAR_POINT(actual, expected)                                                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        EXPECT_NEAR((actual).x, (expected).x, kTouchSlack);                                                            \
        EXPECT_NEAR((actual).y, (expected).y, kTouchSlack);                                                            \
    } while (0)

// Counts scrolling starts and records the tag of every page the layer reports as reached.
class RecordingDelegate : public engine::PagedScrollLayerDelegate
{
public:
    void scrollLayerScrollingStarted(PagedScrollLayer*) override { ++started; }
    void scrollLayerScrolledToPageNumber(PagedScrollLayer*, int tag) override { shownTags.push_back(tag); }

    int started = 0;
    std::vector<int> shownTags;
};

// Three 320 x 480 pages tagged 0, 1 and 2 set up as the collection screens do: circular, margin 0,
// showing page 1, fed by real touches through the GL view and the event dispatcher.
class PagedScrollLayerTest : public test::UiFixture
{
protected:
    Size viewSize() const override { return Size(320, 480); }

    void SetUp() override
    {
        UiFixture::SetUp();
        // Returns early when the fixture's setup failed, so buildLayer never runs without a scene.
        if (HasFatalFailure())
            return;
        buildLayer();
    }

    // Can run again within a test: it drops the old layer and resets the delegate and page list
    // before building.
    void buildLayer()
    {
        if (layer)
            layer->removeFromParent();
        delegate = RecordingDelegate();
        pages.clear();
        engine::Vector<Layer*> row;
        for (int tag = 0; tag < 3; ++tag)
        {
            Layer* page = Layer::create();
            page->setTag(tag);
            row.pushBack(page);
            pages.push_back(page);
        }
        layer = PagedScrollLayer::create();
        layer->setCircular(true);
        // Margin 0 plus selectPage(1) start the layer at x -320, showing tag 1.
        ASSERT_TRUE(layer->initWithLayers(row, 0));
        layer->selectPage(1);
        // The delegate is set after selectPage, so the initial selection is never recorded.
        layer->setDelegate(&delegate);
        layer->setShowPagesIndicator(false);
        scene->addChild(layer);
        frame();
    }

    // A finger that lands at x, travels `distance` points along x and lifts. Touch locations come back
    // through the camera a few hundredths of a point off, so the swipe crosses the 30-point slide
    // threshold with a point to spare: sliding starts 31 points out and the release measures the rest.
    void swipe(float x, float distance, bool lift = true)
    {
        const float y = 240.0f;
        const float sign = distance < 0 ? -1.0f : 1.0f;
        down(x, y);
        float travelled = 0.0f;
        // For swipes over 31 points the first move jumps straight to 31, so sliding begins at a
        // known point. Shorter swipes only take 10-point steps.
        if (std::fabs(distance) > 31.0f)
        {
            travelled = 31.0f * sign;
            move(x + travelled, y);
        }
        while (std::fabs(travelled) < std::fabs(distance))
        {
            travelled += 10.0f * sign;
            // The last step is clipped so the finger ends exactly at distance.
            if (std::fabs(travelled) > std::fabs(distance))
                travelled = distance;
            move(x + travelled, y);
        }
        if (lift)
            up(x + distance, y);
    }

    // Frames until the page move has run, at most one second.
    void settle()
    {
        // Stops after 60 frames at most.
        for (int i = 0; i < 60 && layer->isMoving(); ++i)
            frame();
    }

    // Tags in the layer's current page order, which rotation changes.
    std::vector<int> pageTags() const
    {
        std::vector<int> tags;
        for (Layer* page : layer->getPages())
            tags.push_back(page->getTag());
        return tags;
    }

    PagedScrollLayer* layer = nullptr;
    std::vector<Layer*> pages;
    RecordingDelegate delegate;
};

TEST_F(PagedScrollLayerTest, InitialisationPlacesWindowSizedPagesSideBySide)
{
    // Defaults: slide after 30 points, change page after 100, and a margin offset equal to the
    // 320-point width.
    EXPECT_EQ(layer->getContentSize(), Size(320, 480));
    EXPECT_EQ(layer->getMinimumTouchLengthToSlide(), 30.0f);
    EXPECT_EQ(layer->getMinimumTouchLengthToChangePage(), 100.0f);
    EXPECT_EQ(layer->getMarginOffset(), 320.0f);
    EXPECT_EQ(layer->getPagesIndicatorPosition(), Vec2(160.0f, 69.0f));
    EXPECT_EQ(layer->getCurrentTag(), 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pages[i]->getParent(), layer);
        EXPECT_EQ(pages[i]->getPosition(), Vec2(320.0f * i, 0.0f));
        EXPECT_EQ(pages[i]->getContentSize(), Size(320, 480));
    }
    // Page 1 is selected, so the layer is shifted one width left.
    EXPECT_EQ(layer->getPosition(), Vec2(-320.0f, 0.0f));
}

TEST_F(PagedScrollLayerTest, ALongSwipeTurnsToTheNextPageAndRotatesThePages)
{
    // Sliding begins after 31 points, so the release measures 109 of the 140.
    swipe(250.0f, -140.0f);
    EXPECT_EQ(delegate.started, 1);
    EXPECT_TRUE(layer->isMoving());
    // While moving, the target screen is 2. After the move, circular mode sends the first page to
    // the end, so tag 2 sits at index 1 again and the layer is back at -320.
    EXPECT_EQ(layer->getCurrentScreen(), 2u);
    settle();
    EXPECT_FALSE(layer->isMoving());
    EXPECT_EQ(pageTags(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(layer->getCurrentScreen(), 1u);
    EXPECT_EQ(layer->getPosition(), Vec2(-320.0f, 0.0f));
    EXPECT_EQ(pages[2]->getPosition(), Vec2(320.0f, 0.0f));
    EXPECT_EQ(pages[0]->getPosition(), Vec2(640.0f, 0.0f));
    EXPECT_EQ(delegate.shownTags, (std::vector<int>{2}));
}

TEST_F(PagedScrollLayerTest, SwipeDistancesDecideThePage)
{
    struct Case
    {
        float distance;
        float changeDistance;
        bool circular;
        std::vector<int> tags;
        int shown;
    };
    const Case cases[] = {
        {-120.0f, 100.0f, true, {0, 1, 2}, 1}, // 89 measured: back to page 1
        {-50.0f, 15.0f, true, {1, 2, 0}, 2},   // the game's distance turns on 19 measured
        {140.0f, 100.0f, true, {2, 0, 1}, 0},  // to the left-hand page
        {-10.0f, 15.0f, true, {0, 1, 2}, 1},   // too short to slide or to turn
        {-20.0f, 15.0f, true, {1, 2, 0}, 2},   // never slid: measured from where it landed
        {140.0f, 100.0f, false, {0, 1, 2}, 0}, // no rotation without circular mode
    };
    // Each case gets a fresh layer. The final index is 1 after any circular move and the shown
    // page otherwise, and the layer rests at -320 times that index.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        buildLayer();
        layer->setCircular(c.circular);
        layer->setMinimumTouchLengthToChangePage(c.changeDistance);
        swipe(160.0f, c.distance);
        settle();
        EXPECT_EQ(pageTags(), c.tags);
        EXPECT_EQ(delegate.shownTags, (std::vector<int>{c.shown}));
        const int index = c.circular ? 1 : c.shown;
        EXPECT_EQ(layer->getCurrentScreen(), static_cast<uint32_t>(index));
        EXPECT_EQ(layer->getPosition(), Vec2(-320.0f * index, 0.0f));
    }
}

TEST_F(PagedScrollLayerTest, TheLayerFollowsTheFingerOnceItSlides)
{
    // 20 points is under the threshold, so the layer has not moved.
    swipe(200.0f, -20.0f, false);
    EXPECT_EQ(layer->getPosition(), Vec2(-320.0f, 0.0f));
    move(150.0f, 240.0f); // 50 points: slides from here
    EXPECT_EQ(layer->getPosition(), Vec2(-320.0f, 0.0f));
    move(120.0f, 240.0f);
    // 30 more points to the left move the layer 30 past -320.
    EXPECT_NEAR_POINT(layer->getPosition(), Vec2(-350.0f, 0.0f));
    up(120.0f, 240.0f);
    settle();
}

TEST_F(PagedScrollLayerTest, AReducedMarginOffsetResistsBeyondTheFirstPage)
{
    layer->setCircular(false);
    layer->selectPage(0);
    layer->setMarginOffset(160.0f);
    swipe(50.0f, 130.0f, false); // slides from 81, 99 points beyond page 0, half of it resisted
    // The layer sits at 99 / 2 = 49.5.
    EXPECT_NEAR_POINT(layer->getPosition(), Vec2(49.5f, 0.0f));
    layer->setMarginOffset(320.0f); // the default: no resistance
    move(190.0f, 240.0f);
    // From the slide start at 81 to 190 is 109 points, now followed in full.
    EXPECT_NEAR_POINT(layer->getPosition(), Vec2(109.0f, 0.0f));
    up(190.0f, 240.0f);
    settle();
    // Page 0 has no page to its left, so the release brings the layer back to x 0.
    EXPECT_EQ(layer->getCurrentScreen(), 0u);
    EXPECT_EQ(layer->getPosition(), Vec2(0.0f, 0.0f));
}

TEST_F(PagedScrollLayerTest, SecondFingersAndTouchesDuringAMoveAreRefused)
{
    std::vector<std::string> heard;
    addListenerBehind(&heard);
    swipe(250.0f, -60.0f, false);
    // A second finger while one is down is not claimed, so both its phases reach the listener
    // behind.
    down(100.0f, 100.0f, 2);
    up(100.0f, 100.0f, 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "ended"}));
    up(190.0f, 240.0f);
    settle(); // 30 measured: back to the same page
    EXPECT_EQ(delegate.shownTags, (std::vector<int>{1}));
    heard.clear();

    swipe(250.0f, -140.0f);
    ASSERT_TRUE(layer->isMoving());
    // One frame into the page move, a new touch is also refused.
    frame();
    down(100.0f, 100.0f, 3);
    up(100.0f, 100.0f, 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "ended"}));
    settle();
    EXPECT_EQ(delegate.shownTags.back(), 2);
}

TEST_F(PagedScrollLayerTest, ACancelledSwipeJumpsBackAndFreesTheLayer)
{
    swipe(250.0f, -80.0f, false);
    EXPECT_NE(layer->getPosition(), Vec2(-320.0f, 0.0f));
    // Cancel puts the layer back at -320 at once, clears the moving flag and tells the delegate
    // nothing. The next swipe then works as usual.
    cancel(170.0f, 240.0f);
    EXPECT_EQ(layer->getPosition(), Vec2(-320.0f, 0.0f));
    EXPECT_FALSE(layer->isMoving());
    EXPECT_TRUE(delegate.shownTags.empty());

    swipe(250.0f, -140.0f);
    settle();
    EXPECT_EQ(delegate.shownTags, (std::vector<int>{2}));
}

TEST_F(PagedScrollLayerTest, TagMovesRotateByTheTagDelta)
{
    layer->moveToPageWithTag(0); // delta +1: the last page to the front
    EXPECT_TRUE(layer->isMoving());
    settle();
    EXPECT_EQ(pageTags(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(layer->getCurrentScreen(), 1u);
    EXPECT_EQ(layer->getPosition(), Vec2(-320.0f, 0.0f));

    layer->moveToPageWithTag(2); // delta -2: the first page to the end twice
    settle();
    EXPECT_EQ(pageTags(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(layer->getCurrentScreen(), 1u);
    EXPECT_EQ(layer->getCurrentTag(), 2);
    EXPECT_EQ(layer->getPosition(), Vec2(-320.0f, 0.0f));
    // Each tag move reports the tag it reached.
    EXPECT_EQ(delegate.shownTags, (std::vector<int>{0, 2}));
}

TEST_F(PagedScrollLayerTest, TheMovingFlagBlocksProgrammaticMovesUntilCleared)
{
    layer->moveToPage(2);
    layer->moveToPageIndex(0); // ignored: the first move runs
    settle();
    EXPECT_EQ(delegate.shownTags, (std::vector<int>{2}));
    EXPECT_EQ(pageTags(), (std::vector<int>{1, 2, 0}));

    // With the flag set by hand, the move is dropped rather than queued: clearing the flag and
    // running frames starts nothing.
    layer->setMoving(true);
    layer->moveToPageIndex(0);
    layer->clearMoving();
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(delegate.shownTags, (std::vector<int>{2}));
    EXPECT_EQ(layer->getPosition(), Vec2(-320.0f, 0.0f));
    layer->moveToPageIndex(0);
    settle();
    // In order 1, 2, 0 showing tag 2, index 0 holds tag 1. Circular mode moves the last page to
    // the front, giving 0, 1, 2 with tag 1 in the middle.
    EXPECT_EQ(pageTags(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(delegate.shownTags, (std::vector<int>{2, 1}));
    EXPECT_EQ(layer->getCurrentScreen(), 1u);
}

TEST_F(PagedScrollLayerTest, RequestsBeyondThePagesChangeNothing)
{
    // All four requests name a page beyond the three, and none starts a move or changes the
    // selection. An unknown tag's position is (0, 0), and the later swipe shows the layer was left
    // free to move.
    layer->scrollToPage(3);
    layer->moveToPageIndex(7);
    layer->moveToPageWithTag(3);
    layer->selectPage(3);
    EXPECT_FALSE(layer->isMoving());
    EXPECT_EQ(layer->getCurrentScreen(), 1u);
    EXPECT_EQ(layer->getPosition(), Vec2(-320.0f, 0.0f));
    EXPECT_EQ(layer->positionForPageWithTag(9), Vec2(0.0f, 0.0f));

    swipe(250.0f, -140.0f);
    settle();
    EXPECT_EQ(delegate.shownTags, (std::vector<int>{2}));
}

TEST_F(PagedScrollLayerTest, NearestPageRoundsHalvesDown)
{
    layer->setCircular(false);
    // Page = -x / 320, rounded with halves down and clamped to 0..2. -160 is 0.5, so page 0; -480
    // is 1.5, so page 1; -2000 and +100 are clamped.
    const struct
    {
        float x;
        uint32_t page;
    } cases[] = {{0.0f, 0},    {-159.0f, 0}, {-160.0f, 0},  {-161.0f, 1},
                 {-480.0f, 1}, {-481.0f, 2}, {-2000.0f, 2}, {100.0f, 0}};
    for (const auto& c : cases)
    {
        layer->setPosition(Vec2(c.x, 0.0f));
        EXPECT_EQ(layer->pageNumberForPosition(), c.page) << c.x;
    }
}

TEST_F(PagedScrollLayerTest, AVerticalLayerPagesAlongY)
{
    engine::Vector<Layer*> column;
    for (int tag = 0; tag < 2; ++tag)
    {
        Layer* page = Layer::create();
        page->setTag(tag);
        column.pushBack(page);
    }
    auto* vertical = PagedScrollLayer::create();
    // Direction 1 pages along y, and margin 10 spaces the pages 480 - 10 = 470 apart.
    vertical->setDirection(1);
    ASSERT_TRUE(vertical->initWithLayers(column, 10));
    EXPECT_EQ(column.at(1)->getPosition(), Vec2(0.0f, 470.0f));
    // The fixture's layer is removed so only the vertical layer receives the touches.
    layer->removeFromParent();
    scene->addChild(vertical);
    // Dragging the content down brings up the page above.
    down(100.0f, 400.0f);
    // A 200-point drag in 10-point steps, past the 100 needed, moves to page 1 at y -470. The
    // reverse drag below returns to page 0.
    for (float y = 390.0f; y >= 200.0f; y -= 10.0f)
        move(100.0f, y);
    up(100.0f, 200.0f);
    for (int i = 0; i < 60 && vertical->isMoving(); ++i)
        frame();
    EXPECT_EQ(vertical->getCurrentScreen(), 1u);
    EXPECT_EQ(vertical->getPosition(), Vec2(0.0f, -470.0f));

    down(100.0f, 100.0f);
    for (float y = 110.0f; y <= 300.0f; y += 10.0f)
        move(100.0f, y);
    up(100.0f, 300.0f);
    for (int i = 0; i < 60 && vertical->isMoving(); ++i)
        frame();
    EXPECT_EQ(vertical->getCurrentScreen(), 0u);
    EXPECT_EQ(vertical->getPosition(), Vec2(0.0f, 0.0f));
}

} // namespace
