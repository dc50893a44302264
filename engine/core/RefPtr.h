#pragma once

#include <utility>

namespace engine
{

/// Owning handle over a Ref-derived object: retains on copy and assignment,
/// releases on destruction. Our own code keeps what it holds through this;
/// a raw `T*` parameter is a borrow.
template <typename T> class RefPtr
{
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    /// Retains `object` (the creator's or the pool's reference stays theirs).
    explicit RefPtr(T* object) : m_ptr(object)
    {
        if (m_ptr)
            m_ptr->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_ptr) {}
    RefPtr(RefPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other)
    {
        reset(other.m_ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            m_ptr = std::exchange(other.m_ptr, nullptr);
        }
        return *this;
    }

    /// Takes over a reference the caller already owns, without a retain.
    static RefPtr adopt(T* object)
    {
        RefPtr p;
        p.m_ptr = object;
        return p;
    }

    void reset(T* object = nullptr)
    {
        if (object)
            object->retain();
        if (m_ptr)
            m_ptr->release();
        m_ptr = object;
    }

    /// Gives up the held reference without a release; the caller now owns it.
    T* detach() { return std::exchange(m_ptr, nullptr); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const RefPtr& other) const { return m_ptr == other.m_ptr; }
    bool operator!=(const RefPtr& other) const { return m_ptr != other.m_ptr; }

private:
    T* m_ptr = nullptr;
};

} // namespace engine
