/*
 * Builds and steers a circular pager of up to three pages. `build` tags the factory's pages 2, 0
 * and 1 from left to right and starts the pager on page 1. `before` and `after` work out
 * neighbouring tags by treating tags as positions 0 to count−1. `withTag` finds a page by that tag
 * through `layerWithTag`, and `turnTo` moves to it.
 */
#include "game/screens/collection/CircularPages.h"

#include <cstdint>

engine::PagedScrollLayer* CircularPages::build(engine::Node* parent, engine::PagedScrollLayerDelegate* delegate,
                                               const std::function<engine::Layer*()>& makePage)
{
    engine::Vector<engine::Layer*> pages;
    // A null page is skipped, so the pager may end up holding fewer than three pages.
    for (int tag : {2, 0, 1})
    {
        engine::Layer* page = makePage();
        if (!page)
            continue;
        page->setTag(tag);
        pages.pushBack(page);
    }
    engine::PagedScrollLayer* pager = engine::PagedScrollLayer::create();
    pager->setCircular(true);
    pager->initWithLayers(pages, 0);
    pager->selectPage(1);
    pager->setMinimumTouchLengthToChangePage(15.0f);
    pager->setDelegate(delegate);
    pager->setShowPagesIndicator(false);
    parent->addChild(pager, 0);
    pager->moveToPage(1);
    return pager;
}

engine::Layer* CircularPages::layerWithTag(const engine::PagedScrollLayer* pager, int tag)
{
    if (!pager)
        return nullptr;
    for (engine::Layer* page : pager->getPages())
    {
        if (page->getTag() == tag)
            return page;
    }
    return nullptr;
}

int CircularPages::before(const engine::PagedScrollLayer* pager, int tag)
{
    const int pages = static_cast<int>(pager->getPages().size());
    // With three pages, before(0) is 2, before(1) is 0 and before(2) is 1.
    return tag < 1 ? pages - 1 : tag - 1;
}

int CircularPages::after(const engine::PagedScrollLayer* pager, int tag)
{
    const int pages = static_cast<int>(pager->getPages().size());
    // With three pages, after(2) is 0, after(0) is 1 and after(1) is 2.
    return tag + 1 >= pages ? 0 : tag + 1;
}

void CircularPages::turnTo(engine::PagedScrollLayer* pager, int tag)
{
    pager->clearMoving();
    // A non-circular pager is moved by index, with the tag used as that index.
    if (pager->isCircular())
        pager->moveToPageWithTag(tag);
    else
        pager->moveToPageIndex(static_cast<uint32_t>(tag));
}
