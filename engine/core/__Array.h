#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"
#include "engine/core/RefArray.h"

namespace engine
{

class DataVisitor;

/// A reference-counted ordered array of retained objects.
class __Array : public Ref, public Clonable
{
public:
    /// A new autoreleased empty array with room for 7 objects.
    static __Array* create();
    /// The same with room for `capacity` objects (7 when 0).
    static __Array* createWithCapacity(ssize_t capacity);

    __Array() = default;
    ~__Array() override;

    /// Gives the array a new empty store of capacity 7.
    bool init();
    bool initWithCapacity(ssize_t capacity);

    ssize_t count() const { return m_data ? m_data->num : 0; }
    ssize_t capacity() const { return m_data ? m_data->max : 0; }
    /// The object at `index` (not retained). Unchecked: pass an index below `count()`.
    Ref* getObjectAtIndex(ssize_t index) const { return m_data->arr[index]; }
    bool containsObject(Ref* object) const;

    /// Retains and appends `object`, growing the store when full.
    void addObject(Ref* object);
    /// Removes the object at `index`, moving later ones down; releases it when
    /// `releaseObject` is set. Unchecked: pass an index below `count()`.
    void removeObjectAtIndex(ssize_t index, bool releaseObject = true);

    /// The store. Null only before `init`.
    RefArray* getData() const { return m_data; }

    virtual void acceptVisitor(DataVisitor& visitor);
    /// A new autoreleased array holding clones of the elements, in order, up to the
    /// first null slot; elements that cannot be cloned are skipped.
    __Array* clone() const override;

private:
    RefArray* m_data = nullptr;
};

} // namespace engine
