#include "game/screens/aquarium/AquariumTutorialLayout.h"

#include <algorithm>

AquariumTutorialLayout::Result AquariumTutorialLayout::compute(const Input& in)
{
    const float height = std::max(in.bubbleHeight, 1.0f);
    const float top = in.ceiling - kGap;
    // Under the title row, then clear of the creature at the centre.
    float bottom = std::min(in.homeY - 0.5f * height, top - height);
    bottom = std::max(bottom, in.centreTop + kGap);

    const auto bandTop = [&in](float bubbleBottom)
    { return std::min(in.catchHigh, bubbleBottom - kGap - in.catchAbove); };
    float low = in.catchLow;
    float high = bandTop(bottom);
    if (high - low < kLeastBand)
    {
        // Their own range is covered: they may come down to just over the item button.
        low = std::min(in.catchLow, in.floor + kGap + in.catchBelow);
    }
    if (high - low < kLeastBand)
    {
        bottom = low + kLeastBand + in.catchAbove + kGap;
        high = bandTop(bottom);
    }

    float scale = std::min(1.0f, (top - bottom) / height);
    if (scale < kLeastScale)
    {
        // A screen too short for all of it: the bubble keeps a readable size and stands under the title row.
        scale = kLeastScale;
        bottom = top - scale * height;
        high = bandTop(bottom);
    }

    Result out;
    out.bubbleScale = scale;
    out.bubbleY = bottom + 0.5f * scale * height;
    out.catchLow = std::min(low, high);
    out.catchHigh = std::max(low, high);
    return out;
}
