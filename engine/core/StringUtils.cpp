/*
 * Converts text between UTF-8 and UTF-16, tells which UTF-16 code units break lines, and formats
 * printf-style strings. UTF8ToUTF16 reads one sequence at a time: sequenceLength reads the lead
 * byte, and isWellFormed checks the whole sequence before its bits are assembled. Code points
 * above U+FFFF leave as surrogate pairs. UTF16ToUTF8 goes the other way, joining surrogate pairs
 * and writing each code point with appendUtf8. format passes its arguments to vformat, which fills
 * one heap buffer while the classic locale is in force.
 */
#include "engine/core/StringUtils.h"

#include "engine/core/ClassicLocale.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace engine::StringUtils
{

namespace
{

// 100 KiB: vsnprintf writes at most 102,399 characters plus the terminating 0, so longer output is
// cut there.
constexpr size_t kFormatBufferSize = 100 * 1024;

// Bytes in the sequence that starts with `lead`; 0 for a byte that cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    // F8 to FF give lengths 5 and 6, which isWellFormed rejects, so such bytes still fail.
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return 6;
}

bool inRange(unsigned char b, unsigned char low, unsigned char high)
{
    return b >= low && b <= high;
}

// Checks one sequence of `length` bytes against the table of well-formed UTF-8.
bool isWellFormed(const unsigned char* s, int length)
{
    unsigned char lead = s[0];
    switch (length)
    {
    case 1:
        return true;
    case 2:
        // The lower bound 0xC2 rejects C0 and C1, whose two-byte forms could only encode values
        // below 0x80 that fit in one byte.
        return inRange(lead, 0xC2, 0xDF) && inRange(s[1], 0x80, 0xBF);
    case 3:
    {
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // An E0 lead needs a second byte of at least A0: E0 80 80 would encode U+0000 in three
        // bytes and is refused.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // above are the surrogates
        return inRange(s[1], low, high) && inRange(s[2], 0x80, 0xBF);
    }
    case 4:
    {
        // Leads F5 to F7 could only start code points above U+10FFFF.
        if (lead > 0xF4)
            return false;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // An F0 lead needs a second byte of at least 90; anything lower would encode a value that
        // fits in three bytes.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // above is beyond U+10FFFF
        return inRange(s[1], low, high) && inRange(s[2], 0x80, 0xBF) && inRange(s[3], 0x80, 0xBF);
    }
    default:
        return false;
    }
}

// Writes one code point as 1 to 4 bytes. Its only caller passes values up to U+10FFFF, which need
// at most 4. Example: U+00E9 gives C3 A9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::string format(const char* format, ...)
{
    std::string result;
    va_list args;
    va_start(args, format);
    vformat(result, format, args);
    va_end(args);
    return result;
}

bool vformat(std::string& out, const char* format, va_list args)
{
    char* buffer = static_cast<char*>(std::malloc(kFormatBufferSize));
    if (!buffer)
        return false;
    {
        // The classic-locale scope covers only the vsnprintf call, so the process locale is back
        // in force before the buffer is freed.
        detail::ClassicLocaleScope classic;
        if (std::vsnprintf(buffer, kFormatBufferSize, format, args) >= 0)
            out = buffer;
    }
    std::free(buffer);
    return true;
}

bool isUnicodeSpace(char16_t ch)
{
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

bool isCJKUnicode(char16_t ch)
{
    return (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x9FBF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F);
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& out)
{
    if (utf8.empty())
    {
        out.clear();
        return true;
    }

    std::u16string units;
    // UTF-16 never needs more units than UTF-8 has bytes (4 bytes become at most 2 units), so this
    // reserve is always enough.
    units.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t size = utf8.size();
    size_t i = 0;
    while (i < size)
    {
        int length = sequenceLength(s[i]);
        // The length check comes first so that isWellFormed never reads past the end. A stray
        // continuation byte has length 0 and fails at once. Because the result is built in
        // `units`, `out` is untouched on failure.
        if (length == 0 || size - i < static_cast<size_t>(length) || !isWellFormed(s + i, length))
            return false;

        char32_t c = 0;
        switch (length)
        {
        case 1:
            c = s[i];
            break;
        case 2:
            c = ((s[i] & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            break;
        case 3:
            c = ((s[i] & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            break;
        default:
            c = ((s[i] & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            break;
        }
        i += static_cast<size_t>(length);

        // Example: U+1F600 becomes 0xF600 after the subtraction, giving D800 + 0x3D = D83D and
        // DC00 + 0x200 = DE00.
        if (c < 0x10000)
        {
            units.push_back(static_cast<char16_t>(c));
        }
        else
        {
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }

    // Text after an embedded U+0000 is dropped.
    size_t end = units.find(u'\0');
    if (end != std::u16string::npos)
        units.resize(end);
    out = std::move(units);
    return true;
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& out)
{
    if (utf16.empty())
    {
        out.clear();
        return true;
    }

    std::u16string swapped;
    const std::u16string* input = &utf16;
    // A first unit of FFFE is a byte-swapped mark. Each unit is swapped into a copy, so 0x4100
    // becomes 0x0041. The mark itself becomes FEFF, which the next line skips.
    if (utf16[0] == 0xFFFE)
    {
        swapped = utf16;
        for (char16_t& unit : swapped)
            unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
        input = &swapped;
    }
    size_t i = (*input)[0] == 0xFEFF ? 1 : 0;

    std::string result;
    // Each unit yields at most 3 bytes and each surrogate pair 4, so 4 bytes per unit is enough.
    result.reserve(4 * input->size() + 1);
    size_t size = input->size();
    for (; i < size; ++i)
    {
        char32_t c = (*input)[i];
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            // A high surrogate must be followed by a low one. At the end of input, or before any
            // other unit, the conversion fails with `out` emptied.
            if (i + 1 >= size || (*input)[i + 1] < 0xDC00 || (*input)[i + 1] > 0xDFFF)
            {
                out.clear();
                return false;
            }
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + ((*input)[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
        {
            // A low surrogate reached here was not taken by a preceding high one, so it is
            // unpaired.
            out.clear();
            return false;
        }
        appendUtf8(result, c);
    }
    out = std::move(result);
    return true;
}

} // namespace engine::StringUtils
