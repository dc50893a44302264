/*
 * Instant actions apply progress 1 on their single step and report themselves done at once.
 */
#include "engine/scene/actions/ActionInstant.h"

namespace engine
{

ActionInstant* ActionInstant::clone() const
{
    return nullptr;
}

ActionInstant* ActionInstant::reverse() const
{
    return nullptr;
}

bool ActionInstant::isDone() const
{
    return true;
}

void ActionInstant::step(float)
{
    update(1.0f);
}

} // namespace engine
