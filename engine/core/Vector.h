#pragma once

#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <sys/types.h> // Required for: ssize_t

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine
{

/// An ordered container of pointers to Ref-derived objects that retains each element
/// once while it holds it and releases it when it leaves (erase, clear, destruction).
///
/// Null pointers are refused with a log line. Indices are not checked: pass indices
/// below `size()`. Iterators give the raw pointers; writing through them bypasses
/// the retain and release.
template <class T> class Vector
{
    static_assert(std::is_pointer<T>::value, "engine::Vector holds pointers to Ref-derived objects");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    /// Empty, with room reserved for `capacity` elements.
    explicit Vector(ssize_t capacity) { reserve(capacity); }
    Vector(const Vector& other) : m_data(other.m_data) { retainAll(); }
    Vector(Vector&& other) noexcept : m_data(std::move(other.m_data)) { other.m_data.clear(); }
    ~Vector()
    {
        // Checked here, not at the class: a class may hold a Vector of its own pointers.
        static_assert(std::is_convertible<T, Ref*>::value, "engine::Vector holds pointers to Ref-derived objects");
        clear();
    }

    Vector& operator=(const Vector& other)
    {
        if (this != &other)
        {
            // Retain first: `other` may hold objects that only this Vector keeps alive.
            for (T object : other.m_data)
                object->retain();
            clear();
            m_data = other.m_data;
        }
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other)
        {
            std::vector<T> taken = std::move(other.m_data);
            other.m_data.clear();
            clear();
            m_data = std::move(taken);
        }
        return *this;
    }

    iterator begin() { return m_data.begin(); }
    const_iterator begin() const { return m_data.begin(); }
    iterator end() { return m_data.end(); }
    const_iterator end() const { return m_data.end(); }
    const_iterator cbegin() const { return m_data.cbegin(); }
    const_iterator cend() const { return m_data.cend(); }
    reverse_iterator rbegin() { return m_data.rbegin(); }
    const_reverse_iterator rbegin() const { return m_data.rbegin(); }
    reverse_iterator rend() { return m_data.rend(); }
    const_reverse_iterator rend() const { return m_data.rend(); }

    void reserve(ssize_t capacity)
    {
        if (capacity > 0)
            m_data.reserve(static_cast<size_t>(capacity));
    }
    ssize_t capacity() const { return static_cast<ssize_t>(m_data.capacity()); }
    ssize_t size() const { return static_cast<ssize_t>(m_data.size()); }
    bool empty() const { return m_data.empty(); }

    T at(ssize_t index) const { return m_data[static_cast<size_t>(index)]; }
    T front() const { return m_data.front(); }
    T back() const { return m_data.back(); }

    /// Index of the first occurrence of `object`, or -1.
    ssize_t getIndex(T object) const
    {
        auto it = std::find(m_data.begin(), m_data.end(), object);
        return it == m_data.end() ? -1 : static_cast<ssize_t>(it - m_data.begin());
    }
    const_iterator find(T object) const { return std::find(m_data.begin(), m_data.end(), object); }
    iterator find(T object) { return std::find(m_data.begin(), m_data.end(), object); }
    bool contains(T object) const { return find(object) != m_data.end(); }

    /// Appends and retains `object`.
    void pushBack(T object)
    {
        if (!refuseNull(object))
            return;
        m_data.push_back(object);
        object->retain();
    }

    /// Appends and retains every element of `other`.
    void pushBack(const Vector& other)
    {
        // Copy first: `other` may be this Vector.
        std::vector<T> added = other.m_data;
        for (T object : added)
        {
            m_data.push_back(object);
            object->retain();
        }
    }

    /// Inserts and retains `object` before the element at `index` (at the end for `size()`).
    void insert(ssize_t index, T object)
    {
        if (!refuseNull(object))
            return;
        m_data.insert(m_data.begin() + index, object);
        object->retain();
    }

    /// Removes and releases the last element.
    void popBack()
    {
        T last = m_data.back();
        m_data.pop_back();
        last->release();
    }

    /// Releases the element at `index` and closes the gap; returns the position of the
    /// element that followed it.
    iterator erase(ssize_t index)
    {
        T object = m_data[static_cast<size_t>(index)];
        iterator next = m_data.erase(m_data.begin() + index);
        ssize_t position = next - m_data.begin();
        object->release(); // may run code that changes this Vector
        return m_data.begin() + std::min(position, size());
    }

    iterator erase(iterator position) { return erase(static_cast<ssize_t>(position - m_data.begin())); }

    /// Removes and releases the first occurrence of `object`, or every one when
    /// `removeAll` is set. Absent objects are ignored.
    void eraseObject(T object, bool removeAll = false)
    {
        if (removeAll)
        {
            ssize_t n = static_cast<ssize_t>(std::count(m_data.begin(), m_data.end(), object));
            if (n == 0)
                return;
            m_data.erase(std::remove(m_data.begin(), m_data.end(), object), m_data.end());
            for (ssize_t i = 0; i < n; ++i)
                object->release();
            return;
        }
        ssize_t index = getIndex(object);
        if (index >= 0)
            erase(index);
    }

    /// Replaces the element at `index` with `object`, retaining the new one and
    /// releasing the old one.
    void replace(ssize_t index, T object)
    {
        if (!refuseNull(object))
            return;
        object->retain();
        T old = std::exchange(m_data[static_cast<size_t>(index)], object);
        old->release();
    }

    /// Releases every element from the first to the last, then empties the Vector;
    /// the capacity stays.
    void clear()
    {
        // Detach first: releasing may destroy objects that look at this Vector.
        std::vector<T> released;
        released.swap(m_data);
        for (T object : released)
            object->release();
        released.clear();
        if (m_data.empty())
            m_data.swap(released); // keep the storage
    }

private:
    void retainAll()
    {
        for (T object : m_data)
            object->retain();
    }

    static bool refuseNull(T object)
    {
        if (object)
            return true;
        logWarning("Vector: can't add a null object.");
        return false;
    }

    std::vector<T> m_data;
};

} // namespace engine
