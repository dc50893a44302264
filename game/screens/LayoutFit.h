#pragma once

#include <limits>

/// Keeps a node between a floor and a roof along one axis of the screen: the one rule every screen uses to keep
/// a bubble, a panel or a strip clear of its neighbours on every screen height.
///
/// The node keeps a gap (`kGap` unless a fit says otherwise) from each; where the room is less than its extent it
/// shrinks, never below its least scale; it rests on the floor or hangs from the roof. Design points along the
/// axis, larger upwards (or rightwards); pure arithmetic, any thread.
///
/// The common fits have names of their own (`standOn`, `hangFrom`, `standAt`, `hangAt`, `keepAbove`, `keepUnder`,
/// `keepBetween`, `scaleToFit`); `fit` takes every choice spelled out.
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
        /// Only when, where it stands, it reaches within its gap of the floor or the roof.
        WhenCovering,
    };

    /// A node along the axis: its unscaled extent, its centre and its scale where it stands now.
    struct Span
    {
        float size = 0.0f;
        float centre = 0.0f;
        float scale = 1.0f;
    };

    struct Input
    {
        /// The node's unscaled extent along the axis, its centre and its scale where it stands now.
        float size = 0.0f;
        float centre = 0.0f;
        float scale = 1.0f;
        /// What it keeps clear of: its room lies between `floor + floorGap` and `roof - roofGap`.
        float floor = 0.0f;
        float roof = 0.0f;
        Rest rest = Rest::OnFloor;
        Move move = Move::Always;
        /// The scales it may take: the largest one that fits, not below `leastScale` however little room.
        float leastScale = kLeastScale;
        float mostScale = 1.0f;
        float floorGap = kGap;
        float roofGap = kGap;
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

    /// Stands on `floor`, keeping `gap` from it and from `roof`: as large as the room between them holds, up to
    /// `mostScale`, not below `kLeastScale`.
    static Result standOn(const Span& node, float floor, float roof = kNoEdge, float mostScale = 1.0f,
                          float gap = kGap);
    /// Hangs from `roof`, keeping `gap` from it and from `floor`, at the scale `standOn` gives.
    static Result hangFrom(const Span& node, float roof, float floor = -kNoEdge, float mostScale = 1.0f,
                           float gap = kGap);
    /// Its own foot at `foot` (a line of its own, no gap), keeping the gap under `roof` at the scale the room
    /// between them holds.
    static Result standAt(const Span& node, float foot, float roof);
    /// Its own top at `top` (a line of its own, no gap), keeping the gap over `floor` at the scale the room
    /// between them holds, up to `mostScale`.
    static Result hangAt(const Span& node, float top, float floor, float mostScale = 1.0f);
    /// Where it reaches within `gap` of `floor`, it stands on it; elsewhere it stays. Its scale never changes.
    static Result keepAbove(const Span& node, float floor, float gap = kGap);
    /// Where it reaches within `gap` of `roof`, it hangs from it; elsewhere it stays. Its scale never changes.
    static Result keepUnder(const Span& node, float roof, float gap = kGap);
    /// Where it reaches within the gap of `floor` or of `roof`, it comes in from the edge it reaches (the floor
    /// where it reaches both); elsewhere it stays. Its scale never changes.
    static Result keepBetween(const Span& node, float floor, float roof);
    /// The scale, at most 1, at which `size` fits the room from `floor` to `roof`, edge to edge and as small as
    /// that takes; 1 where there is no size or no room to speak of.
    static float scaleToFit(float size, float floor, float roof);
};
