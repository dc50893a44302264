/*
 * Steps a level-up gauge from the collected points toward the level's end, in about 40 steps per
 * run, and derives the points to show at each stage; start sets up a run and tick advances it.
 */
#include "game/screens/aquarium/LevelupGauge.h"

#include <algorithm>

int LevelupGauge::start(int points, int nowPoint, int lastPoint)
{
    startNowPoint = nowPoint;
    startPoint = points;
    const int add = std::min(lastPoint, points);
    value = nowPoint;
    target = nowPoint + add;
    max = lastPoint;
    // Example: 100 points with 30 of 50 collected gives add 50, target 80 and step 1; the ticks
    // end at 50 with LevelUp, and start returns 80.
    step = std::max(1, add / 40);
    consumed = 0;
    return std::max(0, startPoint + startNowPoint - lastPoint);
}

LevelupGauge::Tick LevelupGauge::tick()
{
    if (value < max && value < target)
    {
        value = std::min(value + step, target);
        consumed += step;
        return Tick::Moved;
    }
    if (value < max)
    {
        max = -1;
        return Tick::Stopped;
    }
    return Tick::LevelUp;
}

int LevelupGauge::pointsWhileMoving() const
{
    return std::max(0, startPoint - consumed);
}

int LevelupGauge::pointsAfterStop() const
{
    return std::max(0, startPoint - target);
}

int LevelupGauge::pointsAfterLevelUp() const
{
    return std::max(0, startNowPoint - max + startPoint);
}

int LevelupGauge::stillNeeded() const
{
    return std::max(0, max - value);
}

float LevelupGauge::percentage() const
{
    if (max <= 0)
        return 100.0f;
    return std::min(100.0f, 100.0f * static_cast<float>(value) / static_cast<float>(max));
}
