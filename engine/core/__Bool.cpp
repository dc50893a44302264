/*
 * Creates autoreleased bool holders (null when allocation fails), dispatches them to a
 * DataVisitor, and clones by creating a fresh holder.
 */
#include "engine/core/__Bool.h"

#include "engine/core/DataVisitor.h"

#include <new>

namespace engine
{

__Bool* __Bool::create(bool value)
{
    auto* object = new (std::nothrow) __Bool(value);
    if (object)
        object->autorelease();
    return object;
}

void __Bool::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Bool* __Bool::clone() const
{
    return create(m_value);
}

} // namespace engine
