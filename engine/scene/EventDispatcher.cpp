#include "engine/scene/EventDispatcher.h"

namespace engine
{

void EventDispatcher::dispatchEvent(Event*)
{
}

void EventDispatcher::removeAllEventListeners()
{
}

} // namespace engine
