#pragma once

#include "engine/core/RefPtr.h"

#include <cstddef>
#include <utility>

namespace engine
{

/// The owning handle of a shared object kept in a static: like `RefPtr`, but it never releases at process
/// exit. Shared objects are let go in a fixed order by their teardown (see `TeardownRegistry`) while the GL
/// context and devices still exist; what is left at exit may need them, so it stays.
///
/// Constant-initialised, so it is usable from any static initialiser.
template <typename T> class StaticRefPtr
{
public:
    constexpr StaticRefPtr() noexcept = default;
    StaticRefPtr(const StaticRefPtr&) = delete;
    StaticRefPtr& operator=(const StaticRefPtr&) = delete;

    /// Takes over a reference the caller already owns, without a retain; the old object is released after the
    /// slot holds the new one, so the old object's destructor sees the new value.
    void adopt(T* object)
    {
        T* old = std::exchange(m_ptr, object);
        if (old)
            old->release();
    }
    /// Takes over a handle's reference.
    StaticRefPtr& operator=(RefPtr<T>&& object)
    {
        adopt(object.detach());
        return *this;
    }
    StaticRefPtr& operator=(std::nullptr_t)
    {
        adopt(nullptr);
        return *this;
    }
    void reset() { adopt(nullptr); }
    /// Empties the slot and hands its reference to the caller.
    RefPtr<T> take() { return RefPtr<T>::adopt(std::exchange(m_ptr, nullptr)); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

} // namespace engine
