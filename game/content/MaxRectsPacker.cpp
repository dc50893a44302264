/*
 * Packs rectangles using a list of free rectangles: m_free holds the largest empty rectangles of
 * the page, and they may overlap. insert scores every free rectangle, with the item both upright
 * and turned, and takes the best position. splitFreeRects then cuts the used area out of each free
 * rectangle it touches, and pruneFreeRects drops free rectangles lying inside others. packPage
 * tries page sizes from the smallest up, packing from scratch on a fresh packer each time.
 */
#include "game/content/MaxRectsPacker.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace content
{

namespace
{

// Edges may coincide, so a rectangle contains itself.
bool contains(const PixelRect& outer, const PixelRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Uses strict comparisons, so rectangles that only share an edge do not intersect and a free
// rectangle beside the used one is kept whole.
bool intersects(const PixelRect& a, const PixelRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

MaxRectsPacker::MaxRectsPacker(int pageWidth, int pageHeight)
{
    m_free.push_back({0, 0, pageWidth, pageHeight});
}

bool MaxRectsPacker::insert(const Item& item, Placement& placement)
{
    int bestShort = INT_MAX;
    int bestLong = INT_MAX;
    bool found = false;
    Placement best;
    // Scores a position at the top-left of one free rectangle. Only a strictly better score
    // replaces the best, so ties go to the earlier free rectangle and the upright item. For
    // example, a 100x50 item in a 128x128 space leaves 28 and 78; turned, it leaves 78 and 28, the
    // same score, so it stays upright.
    const auto consider = [&](const PixelRect& space, int width, int height, bool rotated)
    {
        if (width > space.width || height > space.height)
            return;
        const int leftoverX = space.width - width;
        const int leftoverY = space.height - height;
        const int shortSide = std::min(leftoverX, leftoverY);
        const int longSide = std::max(leftoverX, leftoverY);
        if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong))
        {
            bestShort = shortSide;
            bestLong = longSide;
            best = {space.x, space.y, rotated};
            found = true;
        }
    };
    for (const PixelRect& space : m_free)
    {
        consider(space, item.width, item.height, false);
        // A square item is not tried turned, since turning gives the same size.
        if (item.mayRotate && item.width != item.height)
            consider(space, item.height, item.width, true);
    }
    if (!found)
        return false;
    placement = best;
    const PixelRect used{best.x, best.y, best.rotated ? item.height : item.width,
                         best.rotated ? item.width : item.height};
    // Each free rectangle touching the used area is replaced by up to four strips around it. For
    // example, placing 100x50 at 0,0 on an empty 128x128 page leaves 28x128 at x 100 and 128x78 at
    // y 50. These two overlap in the bottom-right corner.
    splitFreeRects(used);
    pruneFreeRects();
    return true;
}

void MaxRectsPacker::splitFreeRects(const PixelRect& used)
{
    std::vector<PixelRect> next;
    next.reserve(m_free.size() + 4);
    for (const PixelRect& space : m_free)
    {
        if (!intersects(space, used))
        {
            next.push_back(space);
            continue;
        }
        if (used.x > space.x)
            next.push_back({space.x, space.y, used.x - space.x, space.height});
        if (used.x + used.width < space.x + space.width)
            next.push_back({used.x + used.width, space.y, space.x + space.width - used.x - used.width, space.height});
        if (used.y > space.y)
            next.push_back({space.x, space.y, space.width, used.y - space.y});
        if (used.y + used.height < space.y + space.height)
            next.push_back({space.x, used.y + used.height, space.width, space.y + space.height - used.y - used.height});
    }
    m_free = std::move(next);
}

void MaxRectsPacker::pruneFreeRects()
{
    // Compares every pair of free rectangles. A rectangle already dropped is not used to drop
    // others, so one of each group of equal rectangles survives.
    std::vector<bool> dropped(m_free.size(), false);
    for (size_t i = 0; i < m_free.size(); ++i)
    {
        for (size_t j = 0; j < m_free.size() && !dropped[i]; ++j)
        {
            if (i == j || dropped[j])
                continue;
            // Of two equal rectangles the later one goes.
            if (contains(m_free[j], m_free[i]) && (!(m_free[i] == m_free[j]) || j < i))
                dropped[i] = true;
        }
    }
    std::vector<PixelRect> kept;
    for (size_t i = 0; i < m_free.size(); ++i)
    {
        if (!dropped[i])
            kept.push_back(m_free[i]);
    }
    m_free = std::move(kept);
}

bool MaxRectsPacker::packPage(const std::vector<Item>& items, int maxSide, int& pageWidth, int& pageHeight,
                              std::vector<Placement>& placements)
{
    // Sorts indices rather than items, so each placement can be stored at its item's own index.
    // stable_sort keeps the given order among items of equal size.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&items](size_t a, size_t b)
                     {
                         const Item& x = items[a];
                         const Item& y = items[b];
                         const int longX = std::max(x.width, x.height);
                         const int longY = std::max(y.width, y.height);
                         if (longX != longY)
                             return longX > longY;
                         return std::min(x.width, x.height) > std::min(y.width, y.height);
                     });
    long long area = 0;
    int widest = 1;
    int tallest = 1;
    // The page must hold the total area, the widest item and the tallest item. A rotatable item
    // only needs its shorter side on either axis.
    for (const Item& item : items)
    {
        area += (long long)item.width * item.height;
        widest = std::max(widest, item.mayRotate ? std::min(item.width, item.height) : item.width);
        tallest = std::max(tallest, item.mayRotate ? std::min(item.width, item.height) : item.height);
    }

    // Keeps every power-of-two width and height up to maxSide that meets those bounds. For
    // example, items 100x50 and 60x60, both rotatable, need area 8600 and at least 60 on each
    // side. 128x128, 64x256 and 256x64 qualify at 16384, and the sort puts 128x128 first as the
    // squarest.
    std::vector<std::pair<int, int>> sizes;
    for (int w = 1; w <= maxSide; w *= 2)
    {
        for (int h = 1; h <= maxSide; h *= 2)
        {
            if ((long long)w * h >= area && w >= widest && h >= tallest)
                sizes.emplace_back(w, h);
        }
    }
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const auto& a, const auto& b)
                     {
                         const long long areaA = (long long)a.first * a.second;
                         const long long areaB = (long long)b.first * b.second;
                         if (areaA != areaB)
                             return areaA < areaB;
                         const int skewA = std::abs(a.first - a.second);
                         const int skewB = std::abs(b.first - b.second);
                         if (skewA != skewB)
                             return skewA < skewB;
                         return a.first > b.first;
                     });

    // Enough area does not guarantee a fit, so each size is tried in turn and the first that takes
    // every item wins. If none does, the outputs are left unchanged.
    for (const auto& [w, h] : sizes)
    {
        MaxRectsPacker packer(w, h);
        std::vector<Placement> result(items.size());
        bool all = true;
        for (size_t index : order)
        {
            if (!packer.insert(items[index], result[index]))
            {
                all = false;
                break;
            }
        }
        if (all)
        {
            pageWidth = w;
            pageHeight = h;
            placements = std::move(result);
            return true;
        }
    }
    return false;
}

} // namespace content
