/*
 * A parameter's margin and type, with clone working in two steps: the virtual makeEmptyCopy makes
 * a default object of the caller's own class, then the virtual copyFrom fills in its values.
 */
#include "engine/ui/LayoutParameter.h"

#include "engine/core/Create.h"

#include <new>

namespace engine::ui
{

LayoutParameter* LayoutParameter::create()
{
    auto* parameter = new (std::nothrow) LayoutParameter();
    return finishCreate(parameter, true);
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
    // A null model leaves the margin unchanged.
    if (model)
        m_margin = model->m_margin;
}

} // namespace engine::ui
