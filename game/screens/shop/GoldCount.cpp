/*
 * Creates and advances a stepping counter for the gold label. The factories pick a step of one
 * twentieth of the change, at least 1, and tick moves by that step toward the target, clamping
 * exactly onto it.
 */
#include "game/screens/shop/GoldCount.h"

#include <algorithm>

GoldCount GoldCount::up(int from, int to)
{
    return GoldCount{from, to, std::max(1, (to - from) / 20)};
}

GoldCount GoldCount::down(int from, int price)
{
    return GoldCount{from, from - price, std::max(1, price / 20)};
}

bool GoldCount::tick()
{
    if (now < target)
    {
        now = std::min(now + step, target);
        return true;
    }
    if (now > target)
    {
        now = std::max(now - step, target);
        return true;
    }
    return false;
}
