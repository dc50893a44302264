/*
 * A linear parameter is a margin plus a gravity; the constructor sets its type to LINEAR, so a
 * widget files it under that type.
 */
#include "engine/ui/LinearLayoutParameter.h"

#include "engine/core/Create.h"

#include <new>

namespace engine::ui
{

LinearLayoutParameter* LinearLayoutParameter::create()
{
    auto* parameter = new (std::nothrow) LinearLayoutParameter();
    return finishCreate(parameter, true);
}

LinearLayoutParameter::LinearLayoutParameter()
{
    m_layoutParameterType = Type::LINEAR;
}

LayoutParameter* LinearLayoutParameter::makeEmptyCopy()
{
    return create();
}

void LinearLayoutParameter::copyFrom(LayoutParameter* model)
{
    LayoutParameter::copyFrom(model);
    // Any other class of model gives only its margin, and the gravity stays as it was.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model))
        m_linearGravity = linear->m_linearGravity;
}

} // namespace engine::ui
