#include "game/screens/LayoutFit.h"

#include <algorithm>

bool LayoutFit::clears(float centre, float extent, float floor, float roof, float gap)
{
    return centre - 0.5f * extent >= floor + gap && centre + 0.5f * extent <= roof - gap;
}

LayoutFit::Result LayoutFit::fit(const Input& in)
{
    Result out;
    out.centre = in.centre;
    out.scale = in.scale;
    if (in.move == Move::WhenCovering && clears(in.centre, in.scale * in.size, in.floor, in.roof, in.gap))
        return out;
    const float room = in.roof - in.floor - 2.0f * in.gap;
    const float scale = in.size > 0.0f ? room / in.size : in.mostScale;
    out.scale = std::max(std::min(scale, in.mostScale), in.leastScale);
    const float half = 0.5f * out.scale * in.size;
    out.centre = in.rest == Rest::OnFloor ? in.floor + in.gap + half : in.roof - in.gap - half;
    out.moved = true;
    return out;
}
