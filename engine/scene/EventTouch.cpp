/*
 * Constructs touch events with room reserved for MAX_TOUCHES touches.
 */
#include "engine/scene/EventTouch.h"

namespace engine
{

EventTouch::EventTouch() : Event(Type::TOUCH)
{
    m_touches.reserve(MAX_TOUCHES);
}

} // namespace engine
