/*
 * Manages a RefArray with malloc, calloc and realloc: appends retain the object, removals can
 * release it, and capacity grows only by doubling. Removal shifts later slots down with memmove so
 * the order is kept; lookup is a linear scan comparing pointers.
 */
#include "engine/core/RefArray.h"

#include "engine/core/Ref.h"

#include <cstdlib>
#include <cstring>

namespace engine
{

RefArray* refArrayNew(ssize_t capacity)
{
    if (capacity == 0)
        capacity = 7;
    auto* array = static_cast<RefArray*>(std::malloc(sizeof(RefArray)));
    array->num = 0;
    array->max = capacity;
    array->arr = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    return array;
}

void refArrayFree(RefArray*& array)
{
    if (!array)
        return;
    refArrayRemoveAllObjects(array);
    std::free(array->arr);
    std::free(array);
    // Nulling through the reference keeps the caller from reusing the freed array.
    array = nullptr;
}

void refArrayRemoveAllObjects(RefArray* array)
{
    // Counting down releases the last-added object first and leaves the capacity untouched.
    while (array->num > 0)
    {
        --array->num;
        array->arr[array->num]->release();
    }
}

void refArrayDoubleCapacity(RefArray* array)
{
    array->max *= 2;
    array->arr = static_cast<Ref**>(std::realloc(array->arr, static_cast<size_t>(array->max) * sizeof(Ref*)));
}

void refArrayEnsureExtraCapacity(RefArray* array, ssize_t extra)
{
    // Doubling repeats until the slots fit: max 7, num 7, extra 10 grows 7 to 14 to 28.
    while (array->max < array->num + extra)
        refArrayDoubleCapacity(array);
}

void refArrayAppendObject(RefArray* array, Ref* object)
{
    object->retain();
    array->arr[array->num] = object;
    array->num++;
}

void refArrayAppendObjectWithResize(RefArray* array, Ref* object)
{
    refArrayEnsureExtraCapacity(array, 1);
    refArrayAppendObject(array, object);
}

ssize_t refArrayGetIndexOfObject(RefArray* array, Ref* object)
{
    for (ssize_t i = 0; i < array->num; ++i)
    {
        if (array->arr[i] == object)
            return i;
    }
    return -1;
}

bool refArrayContainsObject(RefArray* array, Ref* object)
{
    return refArrayGetIndexOfObject(array, object) != -1;
}

void refArrayRemoveObjectAtIndex(RefArray* array, ssize_t index, bool releaseObject)
{
    if (releaseObject && array->arr[index])
        array->arr[index]->release();
    array->num--;
    // Slots after index move down one: with num 5, removing index 1 leaves num 4 and moves 3 slots
    // (2..4 to 1..3).
    ssize_t remaining = array->num - index;
    if (remaining > 0)
        std::memmove(&array->arr[index], &array->arr[index + 1], static_cast<size_t>(remaining) * sizeof(Ref*));
}

} // namespace engine
