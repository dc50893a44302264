/*
 * Creates, fills and clones a reference-counted array whose objects live in a RefArray store
 * managed by the refArray helpers. create and init both ask for a capacity of 7. The factories
 * autorelease, while a plain init leaves the caller's count alone. addObject gives a storeless
 * array its store on first use, but removal and indexing assume init has run.
 */
#include "engine/core/__Array.h"

#include "engine/core/DataVisitor.h"
#include "engine/core/NestingGuard.h"

#include <algorithm>
#include <new>

namespace engine
{

__Array* __Array::create()
{
    return createWithCapacity(7);
}

__Array* __Array::createWithCapacity(ssize_t capacity)
{
    auto* array = new (std::nothrow) __Array();
    if (!array)
        return nullptr;
    array->initWithCapacity(capacity);
    array->autorelease();
    return array;
}

__Array::~__Array()
{
    refArrayFree(m_data);
}

bool __Array::init()
{
    return initWithCapacity(7);
}

bool __Array::initWithCapacity(ssize_t capacity)
{
    // A second init must not leak the retained objects of the first.
    refArrayFree(m_data);
    m_data = refArrayNew(capacity);
    return true;
}

bool __Array::containsObject(Ref* object) const
{
    return m_data && refArrayContainsObject(m_data, object);
}

void __Array::addObject(Ref* object)
{
    // A default-constructed array has no store until its first add, which gives it capacity 7.
    if (!m_data)
        init();
    refArrayAppendObjectWithResize(m_data, object);
}

void __Array::removeObjectAtIndex(ssize_t index, bool releaseObject)
{
    refArrayRemoveObjectAtIndex(m_data, index, releaseObject);
}

void __Array::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Array* __Array::clone() const
{
    detail::NestingGuard nesting("Array: clone");
    if (nesting.exceeded())
        return nullptr;
    // An array with no store reports count 0, so the loop copies nothing and an empty array comes
    // back.
    __Array* copy = createWithCapacity(std::max<ssize_t>(count(), 1));
    if (!copy)
        return nullptr;
    for (ssize_t i = 0; i < count(); ++i)
    {
        Ref* element = m_data->arr[i];
        if (!element)
            break;
        auto* clonable = dynamic_cast<Clonable*>(element);
        if (!clonable)
            continue;
        // The clone comes autoreleased; the array's retain keeps it.
        if (auto* cloned = dynamic_cast<Ref*>(clonable->clone()))
            copy->addObject(cloned);
    }
    // When a nested clone trips the guard, the whole copy is dropped; it is already autoreleased.
    return nesting.exceeded() ? nullptr : copy;
}

} // namespace engine
