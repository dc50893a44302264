/*
 * A zero-duration placeholder action: step and update do nothing, and clone and reverse each make
 * a fresh one.
 */
#include "engine/scene/actions/ExtraAction.h"

#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

ExtraAction* ExtraAction::create()
{
    return detail::createAutoreleased<ExtraAction>();
}

ExtraAction* ExtraAction::clone() const
{
    return create();
}

ExtraAction* ExtraAction::reverse() const
{
    return create();
}

void ExtraAction::step(float) {}

void ExtraAction::update(float) {}

} // namespace engine
