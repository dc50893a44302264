#pragma once

#include <limits>

/// Keeps a node between a floor and a roof along one axis of the screen: the one rule every screen uses to keep
/// a bubble, a panel or a strip clear of its neighbours on every screen height.
///
/// The node keeps `kGap` from each; where the room is less than its extent it shrinks, never below its least
/// scale; it rests on the floor or hangs from the roof. Design points along the axis, larger upwards (or
/// rightwards); pure arithmetic, any thread.
class LayoutFit
{
public:
    /// Room kept between a fitted node and what it must not cover.
    static constexpr float kGap = 4.0f;
    /// A fitted node is never drawn smaller than this.
    static constexpr float kLeastScale = 0.5f;
    /// A floor (negated) or a roof that is not there: only the other edge counts.
    static constexpr float kNoEdge = std::numeric_limits<float>::infinity();

    /// Which edge of its room a moved node keeps to.
    enum class Rest
    {
        OnFloor,
        UnderRoof,
    };

    /// When the node moves.
    enum class Move
    {
        /// Always: it takes its place at the floor or the roof.
        Always,
        /// Only when, where it stands, it reaches within `gap` of the floor or the roof.
        WhenCovering,
    };

    struct Input
    {
        /// The node's unscaled extent along the axis, its centre and its scale where it stands now.
        float size = 0.0f;
        float centre = 0.0f;
        float scale = 1.0f;
        /// What it keeps clear of: its room lies between `floor + gap` and `roof - gap`.
        float floor = 0.0f;
        float roof = 0.0f;
        Rest rest = Rest::OnFloor;
        Move move = Move::Always;
        /// The scales it may take: the largest one that fits, not below `leastScale` however little room.
        float leastScale = kLeastScale;
        float mostScale = 1.0f;
        float gap = kGap;
    };

    struct Result
    {
        float centre = 0.0f;
        float scale = 1.0f;
        /// False when it stays where it stood.
        bool moved = false;
    };

    static Result fit(const Input& in);
    /// Whether a span of scaled `extent` centred at `centre` keeps `gap` from `floor` and from `roof`.
    static bool clears(float centre, float extent, float floor, float roof, float gap = kGap);
};
