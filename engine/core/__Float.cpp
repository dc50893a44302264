/*
 * Creates autoreleased float holders, with null when allocation fails, hands them to a
 * DataVisitor, and clones them into new holders.
 */
#include "engine/core/__Float.h"

#include "engine/core/DataVisitor.h"

#include <new>

namespace engine
{

__Float* __Float::create(float value)
{
    auto* object = new (std::nothrow) __Float(value);
    if (object)
        object->autorelease();
    return object;
}

void __Float::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Float* __Float::clone() const
{
    return create(m_value);
}

} // namespace engine
