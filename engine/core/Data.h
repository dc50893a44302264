#pragma once

#include <sys/types.h> // Required for: ssize_t

namespace engine
{

/// An owned byte buffer and its size; every file read returns its contents in one.
///
/// The bytes come from `malloc` and are released with `free`. An empty Data has a
/// null pointer and size 0. Copies are deep; moves hand the buffer over and leave
/// the source empty.
class Data
{
public:
    /// A process-wide empty Data.
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    /// Frees the bytes held so far, then takes the other's buffer.
    Data& operator=(Data&& other) noexcept;

    /// Replaces the content with a copy of `size` bytes; a size of 0 or less (or no
    /// bytes) leaves the Data empty.
    void copy(const unsigned char* bytes, ssize_t size);

    /// Adopts a buffer the caller allocated with `malloc`, without copying; the Data
    /// frees it later. Bytes held before are freed first.
    void fastSet(unsigned char* bytes, ssize_t size);

    /// Frees the bytes; the Data is empty afterwards.
    void clear();

    /// True when there are no bytes: a null pointer or a size of 0.
    bool isNull() const;

    /// The bytes, still owned by the Data.
    unsigned char* getBytes() const { return m_bytes; }
    ssize_t getSize() const { return m_size; }

private:
    unsigned char* m_bytes = nullptr;
    ssize_t m_size = 0;
};

} // namespace engine
