/*
 * Tests PageView paging with simulated drags: page placement, how far a drag must go to turn a
 * page, spring-back, programmatic scrolls, and a button handing its touch to the view. The fixture
 * builds a 320 x 200 view at (80, 60) with three pages. It counts every page event in turns and
 * steps frames until automatic scrolling stops.
 */
#include "engine/ui/PageView.h"

#include "engine/core/RefPtr.h"
#include "engine/ui/Button.h"
#include "engine/ui/FactoryClasses.h"
#include "engine/ui/ObjectFactory.h"

#include "UiFixture.h"

#include <cmath>
#include <vector>

using engine::Ref;
using engine::Size;
using engine::Vec2;
using engine::ui::Layout;
using engine::ui::PageView;
using engine::ui::Widget;

namespace
{

class PageViewTest : public test::UiFixture
{
protected:
    // Room for a 320-point view; nothing here is read back as pixels.
    Size viewSize() const override { return Size(480, 320); }

    void SetUp() override
    {
        UiFixture::SetUp();
        view = PageView::create();
        // Size 320 x 200 at (80, 60) puts the view's middle at screen (240, 160), where every drag
        // starts.
        view->setContentSize(Size(320, 200));
        view->setPosition(Vec2(80, 60));
        for (int i = 0; i < 3; ++i)
        {
            pages.push_back(Layout::create());
            view->addPage(pages.back());
        }
        // Counts every event the view sends, whether it is a page turn or a spring-back.
        view->addEventListener([this](Ref*, PageView::EventType) { ++turns; });
        scene->addChild(view);
        frame();
    }
    // A drag by dx in steps of at most 10 points, started at the view's middle.
    void drag(float dx)
    {
        float x = 240;
        const float y = 160;
        down(x, y);
        // Steps of at most 10 points: dx -170 gives 17 moves, each 10 points on from the last.
        const int steps = static_cast<int>(std::ceil(std::fabs(dx) / 10));
        for (int i = 1; i <= steps; ++i)
            move(x + dx * i / steps, y);
        up(x + dx, y);
    }
    // Runs frames while the view scrolls by itself and returns how many ran, stopping at limit.
    int framesUntilStill(int limit = 60)
    {
        int frames = 0;
        while (view->isAutoScrolling() && frames < limit)
        {
            frame();
            ++frames;
        }
        return frames;
    }

    PageView* view = nullptr;
    std::vector<Layout*> pages;
    int turns = 0;
};

TEST_F(PageViewTest, PagesCoverTheViewSideBySide)
{
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pages[i]->getPosition(), Vec2(320.0f * i, 0));
        EXPECT_EQ(pages[i]->getContentSize(), Size(320, 200));
    }
    // Adding a page the view already holds changes nothing.
    view->addPage(pages[1]);
    EXPECT_EQ(view->getPages().size(), 3);
    EXPECT_TRUE(view->isClippingEnabled());
}

TEST_F(PageViewTest, DragPastHalfTurnsThePage)
{
    // 170 is past half the 320-point width, so the view settles on page 1 within 13 frames and
    // reports once. A further frame reports nothing more.
    drag(-170);
    EXPECT_TRUE(view->isAutoScrolling());
    EXPECT_LE(framesUntilStill(), 13);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(pages[1]->getPosition().x, 0.0f);
    EXPECT_EQ(turns, 1);
    frame();
    EXPECT_EQ(turns, 1);
}

TEST_F(PageViewTest, ShortDragSpringsBack)
{
    // 150 is short of half, so the view scrolls back to page 0, and this also raises one event.
    drag(-150);
    EXPECT_LE(framesUntilStill(), 13);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_EQ(pages[0]->getPosition().x, 0.0f);
    EXPECT_EQ(turns, 1);
}

TEST_F(PageViewTest, FirstPageNeverLeavesTheLeftEdge)
{
    down(240, 160);
    // Dragging right on the first page leaves it at x 0 throughout.
    move(260, 160);
    EXPECT_EQ(pages[0]->getPosition().x, 0.0f);
    move(300, 160);
    EXPECT_EQ(pages[0]->getPosition().x, 0.0f);
    up(300, 160);
    framesUntilStill();
    EXPECT_EQ(pages[0]->getPosition().x, 0.0f);
}

TEST_F(PageViewTest, ScrollToPageSnapsAndIgnoresOutOfRange)
{
    for (int k : {2, 0, 1})
    {
        view->scrollToPage(k);
        framesUntilStill();
        EXPECT_EQ(view->getCurrentPageIndex(), k);
        EXPECT_EQ(pages[k]->getPosition().x, 0.0f);
    }
    // Pages 3 and -1 are out of range: no scroll starts and the index stays 1.
    view->scrollToPage(3);
    view->scrollToPage(-1);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
}

TEST_F(PageViewTest, ButtonOnAPageIsTakenOverPastFivePoints)
{
    // The button covers the view's middle. A 4-point drag keeps it highlighted, and it reports 2
    // on release. A 6-point drag passes the 5-point limit, so the view takes the touch and the
    // button reports 3.
    for (float distance : {4.0f, 6.0f})
    {
        engine::ui::Button* button = engine::ui::Button::create();
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(100, 100));
        button->setPosition(Vec2(160, 100));
        std::vector<int> reports;
        button->addTouchEventListener([&](Ref*, Widget::TouchEventType type) { reports.push_back(int(type)); });
        pages[0]->addChild(button);
        frame();
        down(240, 160);
        EXPECT_TRUE(button->isHighlighted());
        move(240 - distance, 160);
        EXPECT_EQ(button->isHighlighted(), distance < 5.0f) << distance;
        up(240 - distance, 160);
        EXPECT_EQ(reports.back(), distance < 5.0f ? 2 : 3) << distance;
        framesUntilStill();
        button->removeFromParent();
    }
}

TEST_F(PageViewTest, PageTurnCallbackMayRemoveTheView)
{
    view->setTag(77);
    // This listener removes the view during the turn. Afterwards the view is looked up by tag
    // instead of through the pointer.
    view->addEventListener([this](Ref*, PageView::EventType) { view->removeFromParent(); });
    view->scrollToPage(1);
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(scene->getChildByTag(77), nullptr);
}

TEST_F(PageViewTest, FactoryCreatesPageViews)
{
    engine::ui::registerFactoryClasses();
    EXPECT_NE(dynamic_cast<PageView*>(engine::ObjectFactory::getInstance()->createObject("PageView")), nullptr);
}

} // namespace
