#pragma once

#include "engine/ui/PagedScrollLayer.h"

#include <functional>

/// The circular pager of three pages the galleries turn through: whenever a page becomes current, the
/// gallery re-targets its two neighbours, so three pages show any number of pictures. The pages are tagged
/// 2, 0 and 1 from the left; the pager starts on the middle one. Main thread only.
class CircularPages
{
public:
    /// The pager over the pages `makePage` returns (a null one is left out), added to `parent` at z 0,
    /// telling `delegate` of page changes.
    static engine::PagedScrollLayer* build(engine::Node* parent, engine::PagedScrollLayerDelegate* delegate,
                                           const std::function<engine::Layer*()>& makePage);
    /// The page tagged `tag` as a `Page`, or null (also for a null pager).
    template <class Page> static Page* withTag(const engine::PagedScrollLayer* pager, int tag)
    {
        return dynamic_cast<Page*>(layerWithTag(pager, tag));
    }
    /// The tag of the page left of the page tagged `tag`, wrapping around.
    static int before(const engine::PagedScrollLayer* pager, int tag);
    /// The tag of the page right of the page tagged `tag`, wrapping around.
    static int after(const engine::PagedScrollLayer* pager, int tag);
    /// Moves to the page tagged `tag`, dropping a move under way.
    static void turnTo(engine::PagedScrollLayer* pager, int tag);

private:
    static engine::Layer* layerWithTag(const engine::PagedScrollLayer* pager, int tag);
};
