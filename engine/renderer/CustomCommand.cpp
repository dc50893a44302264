/*
 * A render command whose execution only calls its stored callback. One init overload sets just the
 * global order; the other passes order, model-view and flags to RenderCommand.
 */
#include "engine/renderer/CustomCommand.h"

namespace engine
{

CustomCommand::CustomCommand()
{
    m_type = Type::CUSTOM_COMMAND;
}

void CustomCommand::init(float globalOrder)
{
    m_globalOrder = globalOrder;
}

void CustomCommand::init(float globalOrder, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
}

void CustomCommand::execute()
{
    if (func)
        func();
}

} // namespace engine
