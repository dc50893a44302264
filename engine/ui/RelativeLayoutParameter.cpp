/*
 * Creates relative layout parameters tagged with the RELATIVE type and copies alignment and both
 * names from another relative parameter, on top of the base fields.
 */
#include "engine/ui/RelativeLayoutParameter.h"

#include "engine/core/Create.h"

#include <new>

namespace engine::ui
{

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    auto* parameter = new (std::nothrow) RelativeLayoutParameter();
    return finishCreate(parameter, true);
}

RelativeLayoutParameter::RelativeLayoutParameter()
{
    m_layoutParameterType = Type::RELATIVE;
}

LayoutParameter* RelativeLayoutParameter::makeEmptyCopy()
{
    return create();
}

void RelativeLayoutParameter::copyFrom(LayoutParameter* model)
{
    LayoutParameter::copyFrom(model);
    // A model that is not relative copies only the base fields. The placed flag is never copied.
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model))
    {
        m_relativeAlign = relative->m_relativeAlign;
        m_relativeLayoutName = relative->m_relativeLayoutName;
        m_relativeWidgetName = relative->m_relativeWidgetName;
    }
}

} // namespace engine::ui
