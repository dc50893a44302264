#include "game/screens/aquarium/AquariumTutorialLayout.h"

#include "game/screens/LayoutFit.h"

#include <algorithm>

AquariumTutorialLayout::Result AquariumTutorialLayout::compute(const Input& in)
{
    const float height = std::max(in.bubbleHeight, 1.0f);
    const float top = in.ceiling - LayoutFit::kGap;
    // Under the title row, then clear of the creature at the centre.
    float bottom = std::min(in.homeY - 0.5f * height, top - height);
    bottom = std::max(bottom, in.centreTop + LayoutFit::kGap);

    const auto bandTop = [&in](float bubbleBottom)
    { return std::min(in.catchHigh, bubbleBottom - LayoutFit::kGap - in.catchAbove); };
    float low = in.catchLow;
    float high = bandTop(bottom);
    if (high - low < kLeastBand)
    {
        // Their own range is covered: they may come down to just over the item button.
        low = std::min(in.catchLow, in.floor + LayoutFit::kGap + in.catchBelow);
    }
    if (high - low < kLeastBand)
    {
        bottom = low + kLeastBand + in.catchAbove + LayoutFit::kGap;
        high = bandTop(bottom);
    }

    LayoutFit::Result placed = LayoutFit::standAt({height}, bottom, in.ceiling);
    // A screen too short for all of it: the bubble keeps a readable size and stands under the title row.
    const LayoutFit::Result under = LayoutFit::keepUnder({height, placed.centre, placed.scale}, in.ceiling);
    if (under.moved)
    {
        placed = under;
        high = bandTop(placed.centre - 0.5f * placed.scale * height);
    }

    Result out;
    out.bubbleScale = placed.scale;
    out.bubbleY = placed.centre;
    out.catchLow = std::min(low, high);
    out.catchHigh = std::max(low, high);
    return out;
}
