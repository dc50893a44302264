/*
 * Reads a BMFont description, text or binary, into characters, kerning pairs, line height, padding
 * and the path of one page image. create reads the file through FileUtils; createWithData chooses
 * a parser from the first three bytes; both parsers store through setPageName and addCharacter,
 * which keep page 0 only. load keeps each successful result in a process-wide cache keyed by the
 * name it was given, holding a reference until purgeCache. Text lines are told apart by their
 * leading words and their values are found by searching for "key=" tokens in order.
 */
#include "engine/text/BMFontConfiguration.h"

#include "engine/core/ClassicLocale.h"
#include "engine/core/Create.h"
#include "engine/core/Data.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace engine
{

namespace
{

// Built on first call. Keyed by the name passed to load, not the resolved path, so two spellings
// of the same file are parsed and cached twice.
std::unordered_map<std::string, RefPtr<BMFontConfiguration>>& configurationCache()
{
    static std::unordered_map<std::string, RefPtr<BMFontConfiguration>> cache;
    return cache;
}

// A line shorter than the prefix compares unequal, so "cha" does not match "char".
bool startsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

/// Finds `key` at or after `pos`; on success `pos` moves past it and the value's text is returned.
const char* findKey(const std::string& line, size_t& pos, const char* key)
{
    // The search starts at pos, so keys are found in the order they are read; a missing key leaves
    // pos where it was and the next search starts from there.
    const size_t at = line.find(key, pos);
    if (at == std::string::npos)
        return nullptr;
    pos = at + std::strlen(key);
    return line.c_str() + pos;
}

// Out-of-range numbers keep their low bits, as the binary form's fixed-width fields would.
long long readInteger(const char* text, const char** end = nullptr)
{
    // A missing key gives 0.
    if (!text)
        return 0;
    char* stop = nullptr;
    // Reads base-10 digits up to the first other character: "12 y=5" gives 12 and stops at the
    // space; with no digits it gives 0 and stop equals text.
    const long long value = std::strtoll(text, &stop, 10);
    if (end)
        *end = stop;
    return value;
}

float readFloat(const char* text)
{
    // The classic locale makes '.' the decimal point whatever the process locale is; a missing key
    // gives 0.
    return text ? static_cast<float>(strtod_l(text, nullptr, detail::classicLocale())) : 0.0f;
}

uint16_t u16(const unsigned char* p)
{
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Block type bytes of the binary form; any other type is skipped.
enum BinaryBlock : unsigned char
{
    INFO = 1,
    COMMON = 2,
    PAGES = 3,
    CHARS = 4,
    KERNING_PAIRS = 5,
};

// Bytes per record in the binary chars and kerning blocks.
constexpr size_t kCharRecord = 20;
constexpr size_t kKerningRecord = 10;

} // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fntFile);
    // When the path cannot be resolved, the name is used as given.
    const Data data = files->getDataFromFile(fullPath.empty() ? fntFile : fullPath);
    if (data.isNull() || data.getSize() <= 0)
    {
        logWarning("BMFont: cannot read \"%s\"", fntFile.c_str());
        return nullptr;
    }
    // The resolved path is passed on so page image names resolve next to the real file.
    return createWithData(data.getBytes(), static_cast<size_t>(data.getSize()), fullPath.empty() ? fntFile : fullPath);
}

BMFontConfiguration* BMFontConfiguration::createWithData(const unsigned char* bytes, size_t size,
                                                         const std::string& fntFile)
{
    // A leading 0 byte counts as empty, for both the text and the binary form.
    if (!bytes || size == 0 || bytes[0] == 0)
    {
        logWarning("BMFont: \"%s\" is empty", fntFile.c_str());
        return nullptr;
    }
    auto* configuration = new (std::nothrow) BMFontConfiguration();
    if (!configuration)
        return nullptr;
    // Anything without the "BMF" mark, short input included, is parsed as text.
    const bool binary = size >= 3 && std::memcmp(bytes, "BMF", 3) == 0;
    const bool parsed = binary ? configuration->parseBinary(bytes, size, fntFile)
                               : configuration->parseText(reinterpret_cast<const char*>(bytes), size, fntFile);
    if (!parsed)
    {
        delete configuration;
        return nullptr;
    }
    // One warning with the count, not one per character.
    if (configuration->m_droppedCharacters > 0)
        logWarning("BMFont: \"%s\": %d characters on pages other than 0 dropped (one page image is used)",
                   fntFile.c_str(), configuration->m_droppedCharacters);
    return finishCreate(configuration, true);
}

BMFontConfiguration* BMFontConfiguration::load(const std::string& fntFile)
{
    auto& cache = configurationCache();
    auto found = cache.find(fntFile);
    // A hit returns the same object without parsing again. Failures are not cached, so a missing
    // file is read again on every call.
    if (found != cache.end())
        return found->second.get();
    BMFontConfiguration* configuration = create(fntFile);
    // The cache's RefPtr keeps the object alive until purgeCache, even when the caller releases
    // it.
    if (configuration)
        cache.emplace(fntFile, RefPtr<BMFontConfiguration>(configuration));
    return configuration;
}

void BMFontConfiguration::purgeCache()
{
    // Only the cache's references go; configurations retained elsewhere stay alive.
    configurationCache().clear();
}

size_t BMFontConfiguration::getCacheSize()
{
    return configurationCache().size();
}

void BMFontConfiguration::setPageName(const std::string& name, const std::string& fntFile)
{
    // Resolved relative to the .fnt file; a later page 0 line or block replaces an earlier one.
    m_atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
    m_hasPage = true;
}

void BMFontConfiguration::addCharacter(const BMFontCharacter& character, int page)
{
    // Counted for the single warning in createWithData.
    if (page != 0)
    {
        ++m_droppedCharacters;
        return;
    }
    m_characters.push_back(character);
    // The set drops a repeated id while the vector keeps both entries.
    m_characterSet.insert(character.id);
}

bool BMFontConfiguration::parseText(const char* bytes, size_t size, const std::string& fntFile)
{
    size_t start = 0;
    while (start < size)
    {
        const void* feed = std::memchr(bytes + start, '\n', size - start);
        // The last line counts even without a line feed after it.
        const size_t end = feed ? static_cast<size_t>(static_cast<const char*>(feed) - bytes) : size;
        // Lines are read as C strings: a NUL ends the line.
        std::string line(bytes + start, end - start);
        // Cuts the line at its first NUL: "char\0id=5" becomes "char".
        line.resize(std::strlen(line.c_str()));
        parseTextLine(line, fntFile);
        // Skips the line feed; after a last line with none, start passes size and the loop ends.
        start = end + 1;
    }
    return true;
}

void BMFontConfiguration::parseTextLine(const std::string& line, const std::string& fntFile)
{
    size_t pos = 0;
    if (startsWith(line, "info face"))
    {
        const char* value = findKey(line, pos, "padding=");
        if (!value)
            return;
        // Starts from the current values, so numbers the line leaves out keep them: "padding=1,2"
        // sets top 1 and right 2 and leaves bottom and left alone.
        int numbers[4] = {m_padding.top, m_padding.right, m_padding.bottom, m_padding.left};
        for (int i = 0; i < 4; ++i)
        {
            const char* end = value;
            const long long number = readInteger(value, &end);
            // No digits at all: nothing more is read.
            if (end == value)
                break;
            numbers[i] = static_cast<int>(number);
            // The value just read is kept, but anything other than a comma ends the list.
            if (*end != ',')
                break;
            value = end + 1;
        }
        m_padding.top = numbers[0];
        m_padding.right = numbers[1];
        m_padding.bottom = numbers[2];
        m_padding.left = numbers[3];
    }
    else if (startsWith(line, "common lineHeight"))
    {
        // A missing key gives a height of 0.
        m_commonHeight = static_cast<int>(readInteger(findKey(line, pos, "lineHeight=")));
    }
    else if (startsWith(line, "page id"))
    {
        const long long id = readInteger(findKey(line, pos, "page id="));
        // The quote search starts after "page id=", so the file name is the first quoted text
        // after it.
        const size_t open = line.find('"', pos);
        const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
        if (close == std::string::npos)
        {
            logWarning("BMFont: \"%s\": page line without a quoted file name", fntFile.c_str());
            return;
        }
        // The line is checked before the id, so a line without a quoted name warns about that even
        // when its id is not 0.
        if (id != 0)
        {
            logWarning("BMFont: \"%s\": page %lld ignored (one page image is used)", fntFile.c_str(), id);
            return;
        }
        setPageName(line.substr(open + 1, close - open - 1), fntFile);
    }
    else if (startsWith(line, "chars c"))
    {
    }
    else if (startsWith(line, "char"))
    {
        // The "chars c" branch above catches the "chars count" line, which also starts with
        // "char", so only character lines reach here.
        BMFontCharacter character;
        // Keys are searched in the order id, x, y, width, height, xoffset, yoffset, xadvance,
        // page; a missing one reads as 0.
        character.id = static_cast<uint32_t>(readInteger(findKey(line, pos, "id=")));
        character.x = readFloat(findKey(line, pos, "x="));
        character.y = readFloat(findKey(line, pos, "y="));
        character.width = readFloat(findKey(line, pos, "width="));
        character.height = readFloat(findKey(line, pos, "height="));
        // The casts keep the low 16 bits: an xoffset of 70000 becomes 4464.
        character.xOffset = static_cast<int16_t>(readInteger(findKey(line, pos, "xoffset=")));
        character.yOffset = static_cast<int16_t>(readInteger(findKey(line, pos, "yoffset=")));
        character.xAdvance = static_cast<int16_t>(readInteger(findKey(line, pos, "xadvance=")));
        // A line without a page key reads page 0 and is kept.
        const int page = static_cast<int>(readInteger(findKey(line, pos, "page=")));
        addCharacter(character, page);
    }
    else if (startsWith(line, "kerning first"))
    {
        const auto first = static_cast<uint32_t>(readInteger(findKey(line, pos, "first=")));
        const auto second = static_cast<uint32_t>(readInteger(findKey(line, pos, "second=")));
        const int amount = static_cast<int>(readInteger(findKey(line, pos, "amount=")));
        // A later pair with the same key replaces the earlier amount. First 65 and second 86 give
        // the key 0x00410056.
        m_kerning[kerningKey(first, second)] = amount;
    }
}

bool BMFontConfiguration::parseBinary(const unsigned char* bytes, size_t size, const std::string& fntFile)
{
    // "BMF", a version byte, then blocks: type (1 byte), size (4 bytes), data.
    size_t pos = 4;
    while (pos < size)
    {
        // A header needs 5 bytes. Stopping here still returns true and keeps the blocks read so
        // far.
        if (size - pos < 5)
        {
            logWarning("BMFont: \"%s\": truncated block header at byte %zu", fntFile.c_str(), pos);
            break;
        }
        const unsigned char type = bytes[pos];
        const uint32_t blockSize = u32(bytes + pos + 1);
        pos += 5;
        // Compared against the bytes left, so the sum pos + blockSize is never formed and cannot
        // wrap.
        if (blockSize > size - pos)
        {
            logWarning("BMFont: \"%s\": block %u of %u bytes runs past the end", fntFile.c_str(), unsigned(type),
                       blockSize);
            break;
        }
        const unsigned char* data = bytes + pos;
        switch (type)
        {
        case INFO:
            // Padding is read from single bytes at offsets 7 to 10, so each side is 0 to 255.
            if (blockSize >= 11)
            {
                m_padding.top = data[7];
                m_padding.right = data[8];
                m_padding.bottom = data[9];
                m_padding.left = data[10];
            }
            break;
        case COMMON:
            if (blockSize >= 2)
                m_commonHeight = u16(data);
            break;
        case PAGES:
            // Only the first name in the block is used, since strnlen stops at its NUL.
            if (blockSize > 0)
            {
                // The name ends at its NUL or at the end of the block, whichever comes first.
                const char* name = reinterpret_cast<const char*>(data);
                setPageName(std::string(name, strnlen(name, blockSize)), fntFile);
            }
            break;
        case CHARS:
            // A trailing partial record is ignored: a 45-byte block gives two characters and
            // leaves 5 bytes unread.
            for (size_t at = 0; at + kCharRecord <= blockSize; at += kCharRecord)
            {
                const unsigned char* record = data + at;
                BMFontCharacter character;
                character.id = u32(record);
                character.x = u16(record + 4);
                character.y = u16(record + 6);
                character.width = u16(record + 8);
                character.height = u16(record + 10);
                character.xOffset = static_cast<int16_t>(u16(record + 12));
                character.yOffset = static_cast<int16_t>(u16(record + 14));
                character.xAdvance = static_cast<int16_t>(u16(record + 16));
                // Byte 18 is the page; byte 19 is not read.
                addCharacter(character, record[18]);
            }
            break;
        case KERNING_PAIRS:
            for (size_t at = 0; at + kKerningRecord <= blockSize; at += kKerningRecord)
            {
                const unsigned char* record = data + at;
                // The amount is read as a signed 16-bit value.
                m_kerning[kerningKey(u32(record), u32(record + 4))] = static_cast<int16_t>(u16(record + 8));
            }
            break;
        default:
            break;
        }
        // Moves to the next header whether or not the type was known.
        pos += blockSize;
    }
    return true;
}

} // namespace engine
