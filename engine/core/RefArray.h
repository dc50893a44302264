#pragma once

#include <sys/types.h> // Required for: ssize_t

namespace engine
{

class Ref;

/// A C-style growable array of retained objects: the store of __Array and of the
/// scheduler's and action manager's lists.
///
/// Slots below `num` hold retained objects; `max` is the allocated slot count.
/// Indices are not checked: callers pass indices below `num`.
struct RefArray
{
    ssize_t num;
    ssize_t max;
    Ref** arr;
};

/// A new empty array with room for `capacity` objects (7 when 0).
RefArray* refArrayNew(ssize_t capacity);
/// Releases every object, frees the array and nulls the caller's pointer. Null is ignored.
void refArrayFree(RefArray*& array);
/// Releases the objects from the last to the first; the capacity stays.
void refArrayRemoveAllObjects(RefArray* array);
void refArrayDoubleCapacity(RefArray* array);
/// Doubles the capacity as often as needed to hold `extra` more objects.
void refArrayEnsureExtraCapacity(RefArray* array, ssize_t extra);
/// Retains and appends `object`. The caller has made room.
void refArrayAppendObject(RefArray* array, Ref* object);
/// Makes room when needed, then retains and appends `object`.
void refArrayAppendObjectWithResize(RefArray* array, Ref* object);
/// Index of the first slot holding `object`, or -1.
ssize_t refArrayGetIndexOfObject(RefArray* array, Ref* object);
bool refArrayContainsObject(RefArray* array, Ref* object);
/// Removes the slot at `index`, keeping the order of the others; releases its object
/// when `releaseObject` is set.
void refArrayRemoveObjectAtIndex(RefArray* array, ssize_t index, bool releaseObject = true);

} // namespace engine
