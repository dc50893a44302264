/*
 * Implements the malloc-owned buffer: copies allocate and duplicate, moves take the pointer and
 * zero the source, and every path that replaces content frees the old bytes first.
 */
#include "engine/core/Data.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine
{

const Data Data::Null;

Data::Data(const Data& other)
{
    copy(other.m_bytes, other.m_size);
}

Data::Data(Data&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

Data::~Data()
{
    clear();
}

Data& Data::operator=(const Data& other)
{
    // Self-copy is skipped because copy clears its own bytes before reading the source.
    if (this != &other)
        copy(other.m_bytes, other.m_size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this != &other)
    {
        clear();
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, ssize_t size)
{
    clear();
    if (size <= 0 || !bytes)
        return;
    m_bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    // A failed allocation leaves the Data empty with size 0.
    if (!m_bytes)
        return;
    std::memcpy(m_bytes, bytes, static_cast<size_t>(size));
    m_size = size;
}

void Data::fastSet(unsigned char* bytes, ssize_t size)
{
    // Adopting the pointer already held must not free it.
    if (bytes != m_bytes)
        std::free(m_bytes);
    m_bytes = bytes;
    m_size = size;
}

void Data::clear()
{
    std::free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
}

bool Data::isNull() const
{
    return m_bytes == nullptr || m_size == 0;
}

} // namespace engine
