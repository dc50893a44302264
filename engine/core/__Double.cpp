/*
 * Creates autoreleased double holders, giving null on failed allocation, passes them to a
 * DataVisitor and clones by value.
 */
#include "engine/core/__Double.h"

#include "engine/core/DataVisitor.h"

#include <new>

namespace engine
{

__Double* __Double::create(double value)
{
    auto* object = new (std::nothrow) __Double(value);
    if (object)
        object->autorelease();
    return object;
}

void __Double::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Double* __Double::clone() const
{
    return create(m_value);
}

} // namespace engine
