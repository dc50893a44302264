#pragma once

#include "game/content/Raster.h"

#include <vector>

namespace content
{

/// Places rectangles on one page with the MaxRects algorithm, best short side fit: each rectangle goes where
/// the smaller of its two leftover sides is smallest (then the larger), turned 90 degrees when that fits
/// better and the rectangle allows it.
class MaxRectsPacker
{
public:
    struct Item
    {
        int width = 0;
        int height = 0;
        bool mayRotate = true;
    };
    struct Placement
    {
        int x = 0;
        int y = 0;
        /// Placed turned: it occupies height x width.
        bool rotated = false;
    };

    MaxRectsPacker(int pageWidth, int pageHeight);

    /// Places one rectangle; false, changing nothing, when it fits nowhere.
    bool insert(const Item& item, Placement& placement);

    /// Packs every item, longest side first, on the smallest power-of-two page (by area, then the squarer, then the
    /// wider) of at
    /// most `maxSide` a side. `placements` follows the order of `items`. False when no such page holds them all.
    static bool packPage(const std::vector<Item>& items, int maxSide, int& pageWidth, int& pageHeight,
                         std::vector<Placement>& placements);

private:
    void splitFreeRects(const PixelRect& used);
    void pruneFreeRects();

    std::vector<PixelRect> m_free;
};

} // namespace content
