/*
 * Computes where a node sits, and how large it is, along one axis between a floor and a roof.
 * Every named fit builds an Input from the node's Span, setting only the edges, gaps, rest side,
 * move rule and scale bounds, and passes it to fit. fit either leaves the node as it stands or
 * places it against one edge at a clamped scale.
 */
#include "game/screens/LayoutFit.h"

#include <algorithm>

namespace
{

// The scaled foot must sit at least floorGap above the floor, and the top at least roofGap under
// the roof. An infinite edge always passes. Example: centre 100, extent 40, floor 70, gap 4 gives
// foot 80 >= 74.
bool clearsBoth(float centre, float extent, float floor, float floorGap, float roof, float roofGap)
{
    return centre - 0.5f * extent >= floor + floorGap && centre + 0.5f * extent <= roof - roofGap;
}

LayoutFit::Input spanInput(const LayoutFit::Span& node)
{
    LayoutFit::Input in;
    in.size = node.size;
    in.centre = node.centre;
    in.scale = node.scale;
    return in;
}

/// `node` between `floor` and `roof` with `gap` from each, moving only when it reaches either, at its own scale.
LayoutFit::Input keepInput(const LayoutFit::Span& node, float floor, float roof, float gap)
{
    LayoutFit::Input in = spanInput(node);
    in.floor = floor;
    in.roof = roof;
    in.move = LayoutFit::Move::WhenCovering;
    // Setting least and most to the node's own scale makes fit's clamp return that scale however
    // much room there is.
    in.leastScale = in.mostScale = node.scale;
    in.floorGap = in.roofGap = gap;
    return in;
}

} // namespace

bool LayoutFit::clears(float centre, float extent, float floor, float roof, float gap)
{
    return clearsBoth(centre, extent, floor, gap, roof, gap);
}

LayoutFit::Result LayoutFit::fit(const Input& in)
{
    Result out;
    out.centre = in.centre;
    out.scale = in.scale;
    // Under WhenCovering, a node that already clears both edges at its current scale comes back
    // unchanged with moved false. Always skips this test.
    if (in.move == Move::WhenCovering &&
        clearsBoth(in.centre, in.scale * in.size, in.floor, in.floorGap, in.roof, in.roofGap))
        return out;
    const float room = in.roof - in.floor - (in.floorGap + in.roofGap);
    // Example: floor 0, roof 200, gaps 4, size 300 gives room 192 and scale 0.64. A zero size
    // takes mostScale, and so does infinite room from a missing edge.
    const float scale = in.size > 0.0f ? room / in.size : in.mostScale;
    // leastScale is applied last, so it wins over both mostScale and too little room. With room
    // 100 and size 300, the 0.33 becomes the default 0.5, and the node then reaches past its gaps.
    out.scale = std::max(std::min(scale, in.mostScale), in.leastScale);
    const float half = 0.5f * out.scale * in.size;
    // Continuing the example: half is 96, so a node resting on the floor is centred at 0 + 4 + 96
    // = 100.
    out.centre = in.rest == Rest::OnFloor ? in.floor + in.floorGap + half : in.roof - in.roofGap - half;
    out.moved = true;
    return out;
}

LayoutFit::Result LayoutFit::standOn(const Span& node, float floor, float roof, float mostScale, float gap)
{
    Input in = spanInput(node);
    in.floor = floor;
    in.roof = roof;
    in.mostScale = mostScale;
    in.floorGap = in.roofGap = gap;
    return fit(in);
}

LayoutFit::Result LayoutFit::hangFrom(const Span& node, float roof, float floor, float mostScale, float gap)
{
    Input in = spanInput(node);
    in.floor = floor;
    in.roof = roof;
    in.rest = Rest::UnderRoof;
    in.mostScale = mostScale;
    in.floorGap = in.roofGap = gap;
    return fit(in);
}

LayoutFit::Result LayoutFit::standAt(const Span& node, float foot, float roof)
{
    Input in = spanInput(node);
    in.floor = foot;
    in.roof = roof;
    in.floorGap = 0.0f;
    return fit(in);
}

LayoutFit::Result LayoutFit::hangAt(const Span& node, float top, float floor, float mostScale)
{
    Input in = spanInput(node);
    in.floor = floor;
    in.roof = top;
    in.rest = Rest::UnderRoof;
    in.mostScale = mostScale;
    in.roofGap = 0.0f;
    return fit(in);
}

LayoutFit::Result LayoutFit::keepAbove(const Span& node, float floor, float gap)
{
    return fit(keepInput(node, floor, kNoEdge, gap));
}

LayoutFit::Result LayoutFit::keepUnder(const Span& node, float roof, float gap)
{
    Input in = keepInput(node, -kNoEdge, roof, gap);
    in.rest = Rest::UnderRoof;
    return fit(in);
}

LayoutFit::Result LayoutFit::keepBetween(const Span& node, float floor, float roof)
{
    Input in = keepInput(node, floor, roof, kGap);
    // Only the foot is tested here. A node that clears the floor but reaches the roof gets
    // UnderRoof.
    const bool reachesFloor = node.centre - 0.5f * node.scale * node.size < floor + kGap;
    in.rest = reachesFloor ? Rest::OnFloor : Rest::UnderRoof;
    return fit(in);
}

float LayoutFit::scaleToFit(float size, float floor, float roof)
{
    if (roof <= floor)
        return 1.0f;
    Input in;
    in.size = size;
    // Centring the unscaled node just above floor lets fit keep scale 1 whenever floor + size
    // stays at or under roof. Otherwise, with least 0 and no gaps, it returns (roof - floor) /
    // size; for example, 100 / 250 = 0.4.
    in.centre = floor + 0.5f * size;
    in.floor = floor;
    in.roof = roof;
    in.move = Move::WhenCovering;
    in.leastScale = 0.0f;
    in.floorGap = in.roofGap = 0.0f;
    return fit(in).scale;
}
