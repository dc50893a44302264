#pragma once

/// One run of the level-up gauge: raising points poured into an aquarium's
/// experience, about 40 steps whatever the amount. Plain numbers only; the
/// level-up screen shows and saves them.
class LevelupGauge
{
public:
    enum class Tick
    {
        /// The gauge moved one step.
        Moved,
        /// The run ended below the level's end: the collected points are `target`.
        Stopped,
        /// The gauge reached the level's end.
        LevelUp,
    };

    /// Starts a run of `points` on an aquarium that has collected `nowPoint`
    /// of the `lastPoint` its level needs. Returns the raising points left:
    /// the run costs what the level still needs, or everything.
    int start(int points, int nowPoint, int lastPoint);
    Tick tick();

    /// Raising points to show while the gauge moves, after a stop, after a level-up.
    int pointsWhileMoving() const;
    int pointsAfterStop() const;
    int pointsAfterLevelUp() const;
    /// Points the level still needs while the gauge moves.
    int stillNeeded() const;
    /// The bar's fill, 0-100 (clamped).
    float percentage() const;

    int value = 0;
    int max = 0;
    int startPoint = 0;
    int startNowPoint = 0;
    int target = 0;
    int step = 0;
    int consumed = 0;
};
