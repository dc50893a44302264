/*
 * Makes link addresses absolute against the page's address, and turns a page into its frames and
 * back. toFrames writes the magic, a title record, a record per block and an end record that holds
 * the block count. fromFrames walks the same layout through FrameCursor, which refuses any read
 * past the end of the buffer. It hands the page over only once every record and the final count
 * check pass. Numbers are four bytes, least significant first, on both sides.
 */
#include "game/pagereader/WebPageText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace
{

// Counted apart because the literal also holds its terminating NUL: sizeof gives 5, but only four
// bytes are written and compared.
constexpr char kMagic[] = "WPT1";
constexpr size_t kMagicBytes = 4;
constexpr unsigned char kHeadingFlag = 1;

// Strips spaces only, not tabs or line breaks, from both ends; empty or all-space text gives
// empty, and "  a b " gives "a b".
std::string trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::string();
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// True when the part before the first colon is non-empty, starts with a letter and holds only
// letters, digits, '+', '-' and '.': "mailto:x" passes, while ":x", "1a:x" and "a/b:c" fail.
bool hasScheme(const std::string& href)
{
    const size_t colon = href.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(href[0])))
        return false;
    return std::all_of(href.begin(), href.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c)
                       { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
}

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void putNumber(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

// Length first, then the bytes as they are, so a text may hold any byte.
void putText(std::string& out, const std::string& text)
{
    putNumber(out, static_cast<uint32_t>(text.size()));
    out += text;
}

// Reads frames front to back; each read fails past their end.
class FrameCursor
{
public:
    // Keeps a reference, so the frames must outlive the cursor; `at` must not pass their size,
    // since each check subtracts it from the size.
    FrameCursor(const std::string& frames, size_t at) : m_frames(frames), m_at(at) {}

    bool atEnd() const { return m_at == m_frames.size(); }
    bool byte(unsigned char& value)
    {
        if (m_frames.size() - m_at < 1)
            return false;
        value = static_cast<unsigned char>(m_frames[m_at++]);
        return true;
    }
    bool number(uint32_t& value)
    {
        if (m_frames.size() - m_at < 4)
            return false;
        value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(m_frames[m_at++])) << shift;
        return true;
    }
    bool text(std::string& value)
    {
        uint32_t length = 0;
        // The length is checked against the bytes left before copying, so an oversized length
        // fails the read instead of reaching past the buffer.
        if (!number(length) || m_frames.size() - m_at < length)
            return false;
        value.assign(m_frames, m_at, length);
        m_at += length;
        return true;
    }

private:
    const std::string& m_frames;
    size_t m_at;
};

} // namespace

std::string WebPageText::resolve(const std::string& href, const std::string& base)
{
    std::string link = href;
    // Attribute values keep their surrounding blanks and may hold line breaks.
    link.erase(std::remove_if(link.begin(), link.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }),
               link.end());
    link = trimmed(link);
    if (link.empty() || link[0] == '#')
        return std::string();
    if (hasScheme(link))
        return link;
    const size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos)
        return std::string();
    const size_t authorityEnd = std::min(base.find_first_of("/?#", schemeEnd + 3), base.size());
    if (link.compare(0, 2, "//") == 0)
        return base.substr(0, schemeEnd + 1) + link;
    const std::string origin = base.substr(0, authorityEnd);
    if (link[0] == '/')
        return origin + link;
    const size_t pathEnd = std::min(base.find_first_of("?#", authorityEnd), base.size());
    const std::string path = base.substr(authorityEnd, pathEnd - authorityEnd);
    if (link[0] == '?')
        return origin + (path.empty() ? "/" : path) + link;
    const size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "/" : path.substr(0, slash + 1);
    // "./" and "../" steps, as far as the root.
    for (;;)
    {
        if (link.compare(0, 2, "./") == 0)
            link.erase(0, 2);
        else if (link.compare(0, 3, "../") == 0)
        {
            link.erase(0, 3);
            // At the root the directory stays "/", and extra "../" steps are dropped.
            if (directory.size() > 1)
                directory.erase(directory.rfind('/', directory.size() - 2) + 1);
        }
        else
            break;
    }
    return origin + directory + link;
}

std::string WebPageText::getText() const
{
    std::string text;
    for (const Block& block : m_blocks)
        text += block.text + "\n";
    return text;
}

std::string WebPageText::toFrames() const
{
    std::string frames(kMagic, kMagicBytes);
    frames += 'T';
    putText(frames, m_title);
    for (const Block& block : m_blocks)
    {
        frames += 'B';
        frames += static_cast<char>(block.heading ? kHeadingFlag : 0);
        putText(frames, block.text);
        putText(frames, block.link);
    }
    frames += 'E';
    putNumber(frames, static_cast<uint32_t>(m_blocks.size()));
    return frames;
}

WebPageText::FramesResult WebPageText::fromFrames(const std::string& frames, WebPageText& page)
{
    // Cleared first and filled from `read` only at the end, so every failing return leaves `page`
    // empty.
    page = WebPageText();
    // Compares only as many bytes as exist: a short buffer that matches the start of the magic,
    // even an empty one, reads as Truncated, and any other start reads as Garbled.
    if (frames.compare(0, kMagicBytes, kMagic, std::min(frames.size(), kMagicBytes)) != 0)
        return FramesResult::Garbled;
    FrameCursor cursor(frames, std::min(frames.size(), kMagicBytes));
    WebPageText read;
    unsigned char kind = 0;
    if (!cursor.byte(kind))
        return FramesResult::Truncated;
    if (kind != 'T')
        return FramesResult::Garbled;
    if (!cursor.text(read.m_title))
        return FramesResult::Truncated;
    for (;;)
    {
        if (!cursor.byte(kind))
            return FramesResult::Truncated;
        if (kind == 'E')
            break;
        if (kind != 'B')
            return FramesResult::Garbled;
        Block block;
        unsigned char flags = 0;
        if (!cursor.byte(flags) || !cursor.text(block.text) || !cursor.text(block.link))
            return FramesResult::Truncated;
        // Only flag bit 0 is defined, and a block must have text.
        if ((flags & ~kHeadingFlag) != 0 || block.text.empty())
            return FramesResult::Garbled;
        block.heading = (flags & kHeadingFlag) != 0;
        read.m_blocks.push_back(std::move(block));
    }
    uint32_t count = 0;
    if (!cursor.number(count))
        return FramesResult::Truncated;
    // The end record's count must match the blocks read, and no bytes may follow it.
    if (count != read.m_blocks.size() || !cursor.atEnd())
        return FramesResult::Garbled;
    page = std::move(read);
    return FramesResult::Read;
}
