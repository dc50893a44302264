#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test
{

/// Builds a small zip archive in memory (stored or deflated entries) for the zip-reading tests.
class ZipBuilder
{
public:
    /// Adds an entry; `deflate` compresses it with raw deflate, else it is stored.
    void add(const std::string& name, const std::string& content, bool deflate = false);
    /// The archive's bytes.
    std::string build() const;

    /// Offset of the first entry's data within `build()`, for tests that corrupt it.
    size_t firstDataOffset() const;

private:
    struct Entry
    {
        std::string name;
        std::string data; // as stored in the archive
        uint32_t crc;
        uint32_t size;
        uint16_t method;
    };
    std::vector<Entry> m_entries;
};

} // namespace test
