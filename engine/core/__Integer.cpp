/*
 * Creates autoreleased int holders, returning null if allocation fails, accepts a DataVisitor, and
 * clones by building a new holder.
 */
#include "engine/core/__Integer.h"

#include "engine/core/DataVisitor.h"

#include <new>

namespace engine
{

__Integer* __Integer::create(int value)
{
    auto* object = new (std::nothrow) __Integer(value);
    if (object)
        object->autorelease();
    return object;
}

void __Integer::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Integer* __Integer::clone() const
{
    return create(m_value);
}

} // namespace engine
