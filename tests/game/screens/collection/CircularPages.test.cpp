/*
 * Tests CircularPages::build, which asks a factory for three pages, puts them in a circular
 * PagedScrollLayer on the scene and tags them. It also tests the helpers that find a page by tag
 * and type and step to a neighbouring tag. Here the factory hands out a list's entries, one per
 * call, and null once the list runs out.
 */
#include "game/screens/collection/CircularPages.h"

#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"

#include "ui/UiFixture.h"

#include <vector>

namespace
{

class CircularPagesTest : public test::UiFixture
{
protected:
    /// A pager over the layers in `made`, one per page asked for (null ones included).
    engine::PagedScrollLayer* build(const std::vector<engine::Layer*>& made)
    {
        size_t next = 0;
        // next counts the calls, so the list's order is the order the pages are asked for, and a
        // null entry is a page that was not made.
        return CircularPages::build(scene, nullptr, [&] { return next < made.size() ? made[next++] : nullptr; });
    }
};

TEST_F(CircularPagesTest, PagesAreTaggedTwoZeroOneAndStartOnTheMiddleOne)
{
    auto* left = engine::Layer::create();
    auto* middle = engine::LayerColor::create();
    auto* right = engine::Layer::create();
    engine::PagedScrollLayer* pager = build({left, middle, right});
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->getParent(), scene);
    EXPECT_TRUE(pager->isCircular());
    EXPECT_EQ(pager->getCurrentScreen(), 1u);
    // Asked in order, the pages take tags 2, 0 and 1, so tag 0 is the middle page, screen 1, where
    // the pager starts.
    EXPECT_EQ((std::vector<int>{left->getTag(), middle->getTag(), right->getTag()}), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(CircularPages::withTag<engine::LayerColor>(pager, 0), middle);
    // withTag also checks the type: tag 2 holds a plain Layer, so asking for a LayerColor gives
    // null.
    EXPECT_EQ(CircularPages::withTag<engine::LayerColor>(pager, 2), nullptr) << "not a LayerColor";
    EXPECT_EQ(CircularPages::withTag<engine::Layer>(pager, 3), nullptr);
    EXPECT_EQ(CircularPages::withTag<engine::Layer>(nullptr, 0), nullptr);
}

TEST_F(CircularPagesTest, NeighboursWrapAround)
{
    engine::PagedScrollLayer* pager =
        build({engine::Layer::create(), engine::Layer::create(), engine::Layer::create()});
    struct Case
    {
        int tag, before, after;
    };
    // With three pages, before steps the tag down and after steps it up, wrapping between 0 and 2.
    for (const Case& c : {Case{0, 2, 1}, Case{1, 0, 2}, Case{2, 1, 0}})
    {
        EXPECT_EQ(CircularPages::before(pager, c.tag), c.before) << c.tag;
        EXPECT_EQ(CircularPages::after(pager, c.tag), c.after) << c.tag;
    }
}

TEST_F(CircularPagesTest, APageNotMadeIsLeftOut)
{
    auto* first = engine::Layer::create();
    auto* last = engine::Layer::create();
    engine::PagedScrollLayer* pager = build({first, nullptr, last});
    // The null middle page is skipped, yet the others keep their slots' tags, 2 and 1, and after
    // wraps over the two pages left.
    EXPECT_EQ(pager->getPages().size(), 2u);
    EXPECT_EQ(CircularPages::withTag<engine::Layer>(pager, 2), first);
    EXPECT_EQ(CircularPages::withTag<engine::Layer>(pager, 1), last);
    EXPECT_EQ(CircularPages::after(pager, 1), 0) << "two pages: 1 wraps to 0";
}

} // namespace
