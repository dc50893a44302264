/*
 * Builds zip archives in memory. add computes each entry's CRC-32 and size over the original
 * content and keeps it either stored or raw-deflated. build writes a local header and the data for
 * each entry, gathers matching central directory records that hold each local header's offset, and
 * ends with the end-of-central-directory record.
 */
#include "support/ZipBuilder.h"

#include <zlib.h>

#include <stdexcept>

namespace test
{

namespace
{

void putLittle16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void putLittle32(std::string& out, uint32_t value)
{
    putLittle16(out, value & 0xFFFF);
    putLittle16(out, value >> 16);
}

std::string rawDeflate(const std::string& input)
{
    z_stream stream{};
    // Negative window bits give raw deflate without the zlib header and trailer, which is what zip
    // method 8 holds.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The buffer is sized by deflateBound, so one Z_FINISH call has room for the whole stream; any
    // other result throws.
    std::string out(deflateBound(&stream, input.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

} // namespace

void ZipBuilder::add(const std::string& name, const std::string& content, bool deflate)
{
    Entry entry;
    entry.name = name;
    // CRC and size are of the uncompressed content; the stored data may be shorter.
    entry.crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    entry.size = static_cast<uint32_t>(content.size());
    entry.method = deflate ? 8 : 0;
    entry.data = deflate ? rawDeflate(content) : content;
    m_entries.push_back(entry);
}

size_t ZipBuilder::firstDataOffset() const
{
    // The local header's fixed part is 30 bytes, followed by the name and no extra field, e.g.
    // "a.txt" puts the data at offset 35.
    return 30 + (m_entries.empty() ? 0 : m_entries[0].name.size());
}

std::string ZipBuilder::build() const
{
    // The local header and the central directory record share this run, from the flags to the extra length.
    auto putSharedFields = [](std::string& to, const Entry& e)
    {
        putLittle16(to, 0);
        putLittle16(to, e.method);
        putLittle16(to, 0);
        // The modification time is zero and this value fills the date field.
        putLittle16(to, 0x21);
        putLittle32(to, e.crc);
        putLittle32(to, static_cast<uint32_t>(e.data.size()));
        putLittle32(to, e.size);
        putLittle16(to, static_cast<uint32_t>(e.name.size()));
        putLittle16(to, 0);
    };
    std::string out;
    std::string central;
    for (const auto& e : m_entries)
    {
        // Each local header's offset is remembered for its central record.
        uint32_t offset = static_cast<uint32_t>(out.size());
        putLittle32(out, 0x04034b50);
        putLittle16(out, 20);
        putSharedFields(out, e);
        out += e.name;
        out += e.data;

        putLittle32(central, 0x02014b50);
        putLittle16(central, 20);
        putLittle16(central, 20);
        putSharedFields(central, e);
        // Comment length, disk number, internal and external attributes are all zero.
        putLittle16(central, 0);
        putLittle16(central, 0);
        putLittle16(central, 0);
        putLittle32(central, 0);
        putLittle32(central, offset);
        central += e.name;
    }
    uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    putLittle32(out, 0x06054b50);
    putLittle16(out, 0);
    putLittle16(out, 0);
    // Entries on this disk and in total, both the full count.
    putLittle16(out, static_cast<uint32_t>(m_entries.size()));
    putLittle16(out, static_cast<uint32_t>(m_entries.size()));
    putLittle32(out, static_cast<uint32_t>(central.size()));
    putLittle32(out, centralOffset);
    putLittle16(out, 0);
    return out;
}

} // namespace test
