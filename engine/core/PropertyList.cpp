/*
 * Reads property lists, in XML or in the "bplist00" binary form, into a Value tree, and writes a
 * Value tree back out as XML. parse picks the reader from the first eight bytes. Each reader step
 * returns one of three results, so unsupported types such as dates and data are skipped, while
 * malformed input fails the whole read and leaves root empty. Both readers and the writer refuse
 * containers nested past PropertyList::kMaxDepth. The binary reader also bounds every offset,
 * refuses self-referencing containers and caps total visits and decoded string bytes. The writer
 * sorts dictionary keys, leaves out values with no XML form and refuses text that is not strict
 * UTF-8.
 */
#include "engine/core/PropertyList.h"

#include "engine/core/Log.h"

#include <locale.h> // Required for: newlocale(), strtod_l(): saved numbers must not follow the process locale
#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine
{

namespace
{

// One C locale is made on the first call and kept for the process. This way strtod_l always reads
// '.' as the decimal point, whatever setlocale has chosen.
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// Callers keep Ok values, leave Dropped ones out of their container and pass Failed up unchanged.
enum class Convert
{
    Ok,      // value produced
    Dropped, // type without a Value form: skip the entry
    Failed,  // malformed: the whole read fails
};

// ---- XML reading -------------------------------------------------------------------------------------------

const char* textOf(const tinyxml2::XMLElement* element)
{
    // An element with no text, such as <string/>, reads as the empty string rather than null.
    const char* text = element->GetText();
    return text ? text : "";
}

std::string trimmed(const char* text)
{
    // Strips space, tab, LF and CR from both ends, so "\n 12\t" becomes "12". Only numbers are
    // trimmed, because the document keeps white space and string text must come back as written.
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')
        ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
        --end;
    return std::string(begin, end);
}

Convert readInteger(const tinyxml2::XMLElement* element, Value& out)
{
    std::string text = trimmed(textOf(element));
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // std::from_chars accepts a leading minus but not a plus, so the plus is skipped here. For
    // example, " +42 " reads as 42.
    if (begin != end && *begin == '+')
        ++begin;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Trailing characters, as in "4x", or an empty text fail the read.
    if (ec == std::errc::invalid_argument || ptr != end || begin == end)
        return Convert::Failed;
    // A well-formed number outside int, such as 3000000000 or one beyond long long, is logged and
    // dropped instead of failing the read.
    if (ec == std::errc::result_out_of_range || value < INT_MIN || value > INT_MAX)
    {
        logInfo("FileUtils: property-list integer %s is out of range, dropped", text.c_str());
        return Convert::Dropped;
    }
    out = Value(static_cast<int>(value));
    return Convert::Ok;
}

Convert readReal(const tinyxml2::XMLElement* element, Value& out)
{
    std::string text = trimmed(textOf(element));
    if (text.empty())
        return Convert::Failed;
    char* end = nullptr;
    // Trailing text fails the read. strtod also accepts words such as "nan" and "infinity", which
    // appendReal writes.
    double value = strtod_l(text.c_str(), &end, cLocale());
    if (end != text.c_str() + text.size())
        return Convert::Failed;
    out = Value(value);
    return Convert::Ok;
}

Convert readXmlValue(const tinyxml2::XMLElement* element, Value& out, int depth);

Convert readXmlDict(const tinyxml2::XMLElement* element, Value& out, int depth)
{
    // Children must alternate between key and value. A non-key where a key belongs, or a key with
    // no element after it, fails the dictionary. Key text is kept untrimmed.
    ValueMap map;
    const tinyxml2::XMLElement* child = element->FirstChildElement();
    while (child)
    {
        if (std::strcmp(child->Name(), "key") != 0)
            return Convert::Failed;
        std::string key = textOf(child);
        const tinyxml2::XMLElement* valueElement = child->NextSiblingElement();
        if (!valueElement)
            return Convert::Failed;
        Value value;
        Convert result = readXmlValue(valueElement, value, depth + 1);
        if (result == Convert::Failed)
            return result;
        // A dropped value drops its key as well, and a repeated key keeps the last value.
        if (result == Convert::Ok)
            map[key] = std::move(value);
        child = valueElement->NextSiblingElement();
    }
    out = Value(std::move(map));
    return Convert::Ok;
}

Convert readXmlArray(const tinyxml2::XMLElement* element, Value& out, int depth)
{
    ValueVector vector;
    for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        Value value;
        Convert result = readXmlValue(child, value, depth + 1);
        if (result == Convert::Failed)
            return result;
        // Dropped values shrink the array, so later elements move down one index.
        if (result == Convert::Ok)
            vector.push_back(std::move(value));
    }
    out = Value(std::move(vector));
    return Convert::Ok;
}

Convert readXmlValue(const tinyxml2::XMLElement* element, Value& out, int depth)
{
    const char* name = element->Name();
    if (std::strcmp(name, "dict") == 0 || std::strcmp(name, "array") == 0)
    {
        // Only containers count toward depth. The root is depth 0, and a dict or array met at
        // kMaxDepth fails the whole read.
        if (depth >= PropertyList::kMaxDepth)
            return Convert::Failed;
        // The names were matched above, so the first letter is enough to tell dict from array; the
        // same holds for true and false below.
        return name[0] == 'd' ? readXmlDict(element, out, depth) : readXmlArray(element, out, depth);
    }
    if (std::strcmp(name, "string") == 0)
    {
        out = Value(std::string(textOf(element)));
        return Convert::Ok;
    }
    if (std::strcmp(name, "integer") == 0)
        return readInteger(element, out);
    if (std::strcmp(name, "real") == 0)
        return readReal(element, out);
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0)
    {
        out = Value(name[0] == 't');
        return Convert::Ok;
    }
    if (std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0)
        return Convert::Dropped;
    // Any other element name counts as malformed input.
    return Convert::Failed;
}

bool parseXml(const char* bytes, size_t size, Value& root)
{
    // Entities are processed and white space is kept, so string text keeps its leading and
    // trailing spaces.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(bytes, size) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* element = document.RootElement();
    if (!element)
        return false;
    // A <plist> root is unwrapped to its first child element; any other root element is read as
    // the value itself.
    if (std::strcmp(element->Name(), "plist") == 0)
    {
        element = element->FirstChildElement();
        if (!element)
            return false;
    }
    return readXmlValue(element, root, 0) == Convert::Ok;
}

// ---- binary reading ---------------------------------------------------------------------------------------

// Reader of the "bplist00" encoding: a header, the objects, an offset table and a 32-byte trailer. Every
// offset, count and reference is bounds-checked, references that loop back into an object being read are
// refused, and a visit budget stops files whose shared references would expand exponentially.
class BinaryReader
{
public:
    // Only the pointer is kept, so the bytes must stay valid while the reader is in use.
    BinaryReader(const unsigned char* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    bool read(Value& root)
    {
        // The shortest acceptable file is the eight-byte header plus the 32-byte trailer.
        if (m_size < 8 + 32)
            return false;
        const unsigned char* trailer = m_bytes + m_size - 32;
        // Byte 6 of the trailer is the width of offset-table entries and byte 7 the width of
        // object references. Three big-endian 64-bit fields follow: object count, top object index
        // and offset-table position.
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        uint64_t objectCount = readBE(trailer + 8, 8);
        uint64_t top = readBE(trailer + 16, 8);
        m_offsetTable = readBE(trailer + 24, 8);
        uint64_t objectsEnd = m_size - 32;
        // Widths must be 1 to 8 bytes, and the table must start after the header and end before
        // the trailer. For example, 10 objects with 2-byte offsets need 20 bytes between the table
        // start and the trailer. The division form keeps objectCount * m_offsetSize from
        // overflowing.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || objectCount == 0 ||
            top >= objectCount || m_offsetTable < 8 || m_offsetTable > objectsEnd ||
            objectCount > (objectsEnd - m_offsetTable) / m_offsetSize)
            return false;
        m_objectCount = objectCount;
        // From here on, object data must end where the offset table starts, so fits() keeps every
        // object read out of the table and the trailer.
        m_objectsEnd = m_offsetTable;
        // One flag per object, raised while that container is being read, so a cycle can be
        // detected.
        m_active.assign(objectCount, false);
        return readObject(top, root, 0) == Convert::Ok;
    }

private:
    static uint64_t readBE(const unsigned char* p, unsigned length)
    {
        // For example, {0x01, 0x02} with length 2 gives 0x0102.
        uint64_t value = 0;
        for (unsigned i = 0; i < length; ++i)
            value = value << 8 | p[i];
        return value;
    }

    // True when [offset, offset + length) lies inside the object area.
    bool fits(uint64_t offset, uint64_t length) const
    {
        // The check uses subtraction so that offset + length cannot wrap around.
        return offset <= m_objectsEnd && length <= m_objectsEnd - offset;
    }

    // Element count of a string, data or container whose marker is at `offset`; `start` receives where the
    // elements begin.
    bool readCount(uint64_t offset, uint64_t& count, uint64_t& start) const
    {
        // The low nibble of the marker holds counts up to 14. The value 15 means an integer object
        // follows that holds the real count.
        unsigned info = m_bytes[offset] & 0x0F;
        start = offset + 1;
        if (info != 0x0F)
        {
            count = info;
            return true;
        }
        if (!fits(start, 1))
            return false;
        unsigned char marker = m_bytes[start];
        // That integer must have marker 0x1n with n at most 3, giving a 1, 2, 4 or 8-byte length.
        // For example, 0x5F 0x10 0x14 gives count 20 with start at offset + 3.
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return false;
        unsigned length = 1u << (marker & 0x0F);
        if (!fits(start + 1, length))
            return false;
        count = readBE(m_bytes + start + 1, length);
        start += 1 + length;
        return true;
    }

    static void appendUtf8(std::string& out, uint32_t code)
    {
        // Encodes by code point range; for example, 0xE9 becomes the two bytes 0xC3 0xA9.
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool readString(uint64_t offset, std::string& out)
    {
        if (!decodeString(offset, out))
            return false;
        // Every reference copies the string again: a small file could otherwise expand without end.
        m_decodedBytes += out.size();
        // The kMaxDecodedBytes budget of 64 MiB counts every decoded string, dictionary keys
        // included, across the whole read.
        if (m_decodedBytes > kMaxDecodedBytes)
        {
            logWarning("FileUtils: binary property list expands past %llu MiB of text; refused",
                       static_cast<unsigned long long>(kMaxDecodedBytes >> 20));
            return false;
        }
        return true;
    }

    bool decodeString(uint64_t offset, std::string& out) const
    {
        unsigned type = m_bytes[offset] >> 4;
        uint64_t count = 0;
        uint64_t start = 0;
        // Type 5 holds count single bytes, copied as they are. Type 6 holds count big-endian
        // UTF-16 units, which are converted to UTF-8.
        if ((type != 0x5 && type != 0x6) || !readCount(offset, count, start))
            return false;
        if (type == 0x5)
        {
            if (!fits(start, count))
                return false;
            out.assign(reinterpret_cast<const char*>(m_bytes + start), static_cast<size_t>(count));
            return true;
        }
        // The count limit keeps count * 2 from overflowing before fits() runs.
        if (count > m_objectsEnd / 2 || !fits(start, count * 2))
            return false;
        out.clear();
        const unsigned char* p = m_bytes + start;
        for (uint64_t i = 0; i < count; ++i)
        {
            uint32_t unit = static_cast<uint32_t>(readBE(p + 2 * i, 2));
            // A high surrogate followed by a low one forms one code point. For example, 0xD83D
            // then 0xDE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600.
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count)
            {
                uint32_t low = static_cast<uint32_t>(readBE(p + 2 * (i + 1), 2));
                if (low >= 0xDC00 && low <= 0xDFFF)
                {
                    appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10 | (low - 0xDC00)));
                    ++i;
                    continue;
                }
            }
            // An unpaired surrogate has no UTF-8 form.
            appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
        return true;
    }

    bool objectOffset(uint64_t index, uint64_t& offset) const
    {
        if (index >= m_objectCount)
            return false;
        // index is below m_objectCount, and read() checked that the whole table ends before the
        // trailer, so this read stays inside the file.
        offset = readBE(m_bytes + m_offsetTable + index * m_offsetSize, m_offsetSize);
        // An offset must point past the header and at a byte inside the object area.
        return offset >= 8 && fits(offset, 1);
    }

    Convert readObject(uint64_t index, Value& out, int depth)
    {
        uint64_t offset = 0;
        // Every call counts against kMaxVisits (1,048,576), repeated visits to one shared object
        // included, which bounds the work on files whose references fan out.
        if (!objectOffset(index, offset) || ++m_visits > kMaxVisits)
            return Convert::Failed;
        unsigned char marker = m_bytes[offset];
        unsigned info = marker & 0x0F;
        switch (marker >> 4)
        {
        case 0x0:
            // Marker 0x09 reads as true and 0x08 as false. 0x00 is dropped, and any other marker
            // in this group fails.
            if (marker == 0x08 || marker == 0x09)
            {
                out = Value(marker == 0x09);
                return Convert::Ok;
            }
            return marker == 0x00 ? Convert::Dropped : Convert::Failed;
        case 0x1:
        {
            // The low nibble gives the width 1 << info, so 0x12 means 4 bytes. Widths above 16
            // bytes fail.
            if (info > 4 || !fits(offset + 1, 1u << info))
                return Convert::Failed;
            int64_t value = 0;
            bool inRange = true;
            if (info == 4)
            {
                // 128-bit: only values whose high half is the sign extension of the low half fit.
                uint64_t high = readBE(m_bytes + offset + 1, 8);
                value = static_cast<int64_t>(readBE(m_bytes + offset + 9, 8));
                // For example, a high half of all ones with a negative low half is in range, while
                // a zero high half with a negative low half is not.
                inRange = high == (value < 0 ? ~0ull : 0);
            }
            else if (info == 3)
                value = static_cast<int64_t>(readBE(m_bytes + offset + 1, 8));
            else
                value = static_cast<int64_t>(readBE(m_bytes + offset + 1, 1u << info));
            // Values outside int are dropped, as in the XML reader.
            if (!inRange || value < INT_MIN || value > INT_MAX)
            {
                logInfo("FileUtils: property-list integer out of range, dropped");
                return Convert::Dropped;
            }
            out = Value(static_cast<int>(value));
            return Convert::Ok;
        }
        case 0x2:
        {
            // 0x22 is a 4-byte float, widened to double, and 0x23 is an 8-byte double. The
            // big-endian bits are copied into the value with memcpy.
            if (info == 2 && fits(offset + 1, 4))
            {
                uint32_t bits = static_cast<uint32_t>(readBE(m_bytes + offset + 1, 4));
                float value;
                std::memcpy(&value, &bits, 4);
                out = Value(static_cast<double>(value));
                return Convert::Ok;
            }
            if (info == 3 && fits(offset + 1, 8))
            {
                uint64_t bits = readBE(m_bytes + offset + 1, 8);
                double value;
                std::memcpy(&value, &bits, 8);
                out = Value(value);
                return Convert::Ok;
            }
            return Convert::Failed;
        }
        case 0x3: // date
        case 0x4: // data
        case 0x8: // uid
        case 0xC: // set
            return Convert::Dropped;
        case 0x5:
        case 0x6:
        {
            std::string text;
            if (!readString(offset, text))
                return Convert::Failed;
            out = Value(std::move(text));
            return Convert::Ok;
        }
        case 0xA:
        case 0xD:
        {
            bool isDict = marker >> 4 == 0xD;
            uint64_t count = 0;
            uint64_t start = 0;
            // A dictionary stores count key references followed by count value references. The
            // divisions keep count * m_refSize * 2 from overflowing.
            if (depth >= PropertyList::kMaxDepth || !readCount(offset, count, start) ||
                count > m_objectsEnd / m_refSize / (isDict ? 2 : 1) ||
                !fits(start, count * m_refSize * (isDict ? 2 : 1)))
                return Convert::Failed;
            // A container that references itself, directly or not, would never end.
            if (m_active[index])
                return Convert::Failed;
            // The flag is cleared after the read. So a container referenced from several places is
            // read each time, but one reached from inside itself fails; an array 0 that lists 0 as
            // an element is refused.
            m_active[index] = true;
            Convert result = isDict ? readDict(start, count, out, depth) : readArray(start, count, out, depth);
            m_active[index] = false;
            return result;
        }
        default:
            return Convert::Failed;
        }
    }

    Convert readArray(uint64_t start, uint64_t count, Value& out, int depth)
    {
        ValueVector vector;
        for (uint64_t i = 0; i < count; ++i)
        {
            Value value;
            // The caller's fits() already bounded these reference bytes, and an out-of-range index
            // fails in objectOffset.
            Convert result = readObject(readBE(m_bytes + start + i * m_refSize, m_refSize), value, depth + 1);
            if (result == Convert::Failed)
                return result;
            if (result == Convert::Ok)
                vector.push_back(std::move(value));
        }
        out = Value(std::move(vector));
        return Convert::Ok;
    }

    Convert readDict(uint64_t start, uint64_t count, Value& out, int depth)
    {
        ValueMap map;
        for (uint64_t i = 0; i < count; ++i)
        {
            uint64_t keyOffset = 0;
            std::string key;
            // Keys go straight to readString, so a key must be a string object, and keys do not
            // count as visits.
            if (!objectOffset(readBE(m_bytes + start + i * m_refSize, m_refSize), keyOffset) ||
                !readString(keyOffset, key))
                return Convert::Failed;
            Value value;
            // The reference for value i sits count references after the one for key i.
            uint64_t valueRef = readBE(m_bytes + start + (count + i) * m_refSize, m_refSize);
            Convert result = readObject(valueRef, value, depth + 1);
            if (result == Convert::Failed)
                return result;
            if (result == Convert::Ok)
                map[key] = std::move(value);
        }
        out = Value(std::move(map));
        return Convert::Ok;
    }

    static constexpr uint64_t kMaxVisits = 1u << 20;
    static constexpr uint64_t kMaxDecodedBytes = uint64_t(64) << 20;

    const unsigned char* m_bytes;
    size_t m_size;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    uint64_t m_objectCount = 0;
    uint64_t m_offsetTable = 0;
    // Set to the offset-table position in read(), not to the trailer.
    uint64_t m_objectsEnd = 0;
    uint64_t m_visits = 0;
    uint64_t m_decodedBytes = 0;
    std::vector<bool> m_active;
};

bool parseBinary(const char* bytes, size_t size, Value& root)
{
    return BinaryReader(reinterpret_cast<const unsigned char*>(bytes), size).read(root);
}

// ---- XML writing -------------------------------------------------------------------------------------------

// Strict UTF-8 (no overlongs, surrogates or values above U+10FFFF) without U+0000, which XML cannot carry.
bool isEncodableText(const std::string& text)
{
    // The lead byte sets the length and the allowed range of the second byte. C0 and C1 are
    // refused as overlong, E0 needs A0 or more, ED allows at most 9F (surrogates), F0 needs at
    // least 90, and F4 allows at most 8F (above U+10FFFF). For example, ED A0 80 fails.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end)
    {
        unsigned char c = *p;
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        }
        else
            return false;
        // A sequence cut off by the end of the text fails.
        if (end - p < length)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
        {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

bool appendEscaped(std::string& out, const std::string& text)
{
    if (!isEncodableText(text))
        return false;
    // XML readers drop text made only of white space, so such text is written as character references.
    bool onlySpace = std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
    // Text made only of space, tab and LF is written wholly as references, so " \n" becomes
    // "&#32;&#10;". Empty text writes nothing.
    for (char c : text)
    {
        if (onlySpace)
        {
            out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            continue;
        }
        switch (c)
        {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            // Raw control characters (and a raw CR, which XML folds into LF) would not survive a read.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
                out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            else
                out += c;
        }
    }
    return true;
}

void appendReal(std::string& out, double value)
{
    // NaN and the signed infinities are written as words that strtod_l in readReal reads back.
    if (std::isnan(value))
    {
        out += "nan";
        return;
    }
    if (std::isinf(value))
    {
        out += value > 0 ? "+infinity" : "-infinity";
        return;
    }
    char buffer[64];
    // std::to_chars with no format gives the shortest text that reads back to the same double. If
    // it fails, nothing is appended.
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, ec == std::errc() ? ptr : buffer);
}

bool writeXmlValue(std::string& out, const Value& value, int depth);

void indent(std::string& out, int depth)
{
    out.append(static_cast<size_t>(depth), '\t');
}

bool isWritable(const Value& value)
{
    // NONE, BYTE and INT_KEY_MAP have no plist form; containers leave such entries out instead of
    // failing.
    switch (value.getType())
    {
    case Value::Type::NONE:
    case Value::Type::BYTE:
    case Value::Type::INT_KEY_MAP:
        return false;
    default:
        return true;
    }
}

bool writeXmlValue(std::string& out, const Value& value, int depth)
{
    switch (value.getType())
    {
    case Value::Type::INTEGER:
        indent(out, depth);
        out += "<integer>" + std::to_string(value.asInt()) + "</integer>\n";
        return true;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        indent(out, depth);
        out += "<real>";
        // A FLOAT is widened to double before printing, so its text can show more digits than the
        // float held; 0.1f prints as 0.10000000149011612.
        appendReal(out,
                   value.getType() == Value::Type::FLOAT ? static_cast<double>(value.asFloat()) : value.asDouble());
        out += "</real>\n";
        return true;
    case Value::Type::BOOLEAN:
        indent(out, depth);
        out += value.asBool() ? "<true/>\n" : "<false/>\n";
        return true;
    case Value::Type::STRING:
        indent(out, depth);
        out += "<string>";
        // Text that is not strict UTF-8, or that holds NUL, fails the whole write.
        if (!appendEscaped(out, value.asString()))
            return false;
        out += "</string>\n";
        return true;
    case Value::Type::VECTOR:
    {
        // Same depth limit as the readers: a container at kMaxDepth fails.
        if (depth >= PropertyList::kMaxDepth)
            return false;
        const ValueVector& vector = value.asValueVector();
        indent(out, depth);
        // A vector holding nothing writable becomes <array/>.
        if (std::none_of(vector.begin(), vector.end(), isWritable))
        {
            out += "<array/>\n";
            return true;
        }
        out += "<array>\n";
        for (const auto& element : vector)
        {
            if (isWritable(element) && !writeXmlValue(out, element, depth + 1))
                return false;
        }
        indent(out, depth);
        out += "</array>\n";
        return true;
    }
    case Value::Type::MAP:
    {
        if (depth >= PropertyList::kMaxDepth)
            return false;
        const ValueMap& map = value.asValueMap();
        // Sorted keys keep the file stable from one save to the next.
        std::vector<const ValueMap::value_type*> entries;
        for (const auto& entry : map)
        {
            // Pointers avoid copying entries, and unwritable values drop their keys as well.
            if (isWritable(entry.second))
                entries.push_back(&entry);
        }
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        indent(out, depth);
        if (entries.empty())
        {
            out += "<dict/>\n";
            return true;
        }
        out += "<dict>\n";
        for (const auto* entry : entries)
        {
            indent(out, depth + 1);
            out += "<key>";
            if (!appendEscaped(out, entry->first))
                return false;
            out += "</key>\n";
            if (!writeXmlValue(out, entry->second, depth + 1))
                return false;
        }
        indent(out, depth);
        out += "</dict>\n";
        return true;
    }
    default:
        // Other types write nothing. Containers never pass them here, and toXml refuses them as
        // root.
        return true;
    }
}

} // namespace

bool PropertyList::parse(const char* bytes, size_t size, Value& root)
{
    // root is emptied first, so every failure ends with an empty Value.
    root.clear();
    if (!bytes || size == 0)
        return false;
    // Input that starts with "bplist00" goes to the binary reader; everything else is tried as
    // XML.
    bool ok = size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0 ? parseBinary(bytes, size, root)
                                                                  : parseXml(bytes, size, root);
    // Cleared again on failure, so root is empty whichever reader failed.
    if (!ok)
        root.clear();
    return ok;
}

bool PropertyList::toXml(const Value& root, std::string& out)
{
    // The XML declaration, DOCTYPE and opening plist tag come first. writeXmlValue then appends
    // the root at depth 0, and the closing tag follows.
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n";
    // Only a map or a vector may be the root.
    if (root.getType() != Value::Type::MAP && root.getType() != Value::Type::VECTOR)
        return false;
    if (!writeXmlValue(out, root, 0))
    {
        // A failed write leaves out empty rather than holding half a document.
        out.clear();
        return false;
    }
    out += "</plist>\n";
    return true;
}

bool PropertyList::isEncodableText(const std::string& text)
{
    // Uses the same check that appendEscaped applies, so callers can test a string before saving.
    return engine::isEncodableText(text);
}

} // namespace engine
