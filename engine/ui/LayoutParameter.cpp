#include "engine/ui/LayoutParameter.h"

#include <new>

namespace engine::ui
{

LayoutParameter* LayoutParameter::create()
{
    auto* parameter = new (std::nothrow) LayoutParameter();
    if (parameter)
        parameter->autorelease();
    return parameter;
}

LayoutParameter::~LayoutParameter() = default;

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* copy = makeEmptyCopy();
    if (copy)
        copy->copyFrom(this);
    return copy;
}

LayoutParameter* LayoutParameter::makeEmptyCopy()
{
    return create();
}

void LayoutParameter::copyFrom(LayoutParameter* model)
{
    if (model)
        m_margin = model->m_margin;
}

} // namespace engine::ui
