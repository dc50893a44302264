#pragma once

/// One run of the gold label toward a new total: a step a frame, the last
/// step landing exactly on the target.
struct GoldCount
{
    int now = 0;
    int target = 0;
    int step = 1;

    /// Up from `from` to `to`: a twentieth of the gap a frame, at least 1.
    static GoldCount up(int from, int to);
    /// Down from `from` by `price`: a twentieth of the price a frame, at least 1.
    static GoldCount down(int from, int price);

    /// Moves one step; false when the target was already reached.
    bool tick();
};
