/*
 * Defaults for clone and reverse, which give null unless a subclass overrides them.
 */
#include "engine/scene/actions/FiniteTimeAction.h"

namespace engine
{

FiniteTimeAction* FiniteTimeAction::clone() const
{
    return nullptr;
}

FiniteTimeAction* FiniteTimeAction::reverse() const
{
    return nullptr;
}

} // namespace engine
