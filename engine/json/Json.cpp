/*
 * Reads JSON text into a tree of zero-filled Json records by recursive descent. parseValue picks a
 * reader from the first byte, and the array and object readers call it back for each element, one
 * level deeper each time. Each new item is linked into its parent before it is read, so on any
 * failure Json_parse can free the whole partial tree from the root with Json_dispose. Every item
 * and string goes through the allocation hooks, and lookups walk a parent's child list by name.
 */
#include "engine/json/Json.h"

#include <locale.h> // Required for: newlocale(), strtof_l(): numbers must not follow the process locale

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine
{

namespace
{

// Process-wide hooks, read on every allocation and release; Json_setAllocHooks swaps them without
// locking.
JsonMallocFunc s_malloc = std::malloc;
JsonDebugMallocFunc s_debugMalloc = nullptr;
JsonFreeFunc s_free = std::free;

// Created once, on first use, and never freed. strtof_l reads numbers through it, so "1.5" parses
// the same whatever locale the process has set.
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// Treats every byte from 1 to 32 as whitespace, control characters included; the NUL terminator
// stops it.
const char* skipWhitespace(const char* p)
{
    while (*p && static_cast<unsigned char>(*p) <= 32)
        ++p;
    return p;
}

// Zero-filled, so next, child, strings and name start null and Json_dispose can free a half-read
// item. Null on allocation failure.
Json* newItem()
{
    return static_cast<Json*>(Json_allocZeroed(1, sizeof(Json), __FILE__, __LINE__));
}

// -1 for any byte that is not a hex digit, NUL included.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads exactly four hex digits at p. Stops at the first other byte, so it never passes a NUL.
bool readHex4(const char* p, unsigned* out)
{
    unsigned value = 0;
    for (int i = 0; i < 4; ++i)
    {
        int digit = hexValue(p[i]);
        if (digit < 0)
            return false;
        // Each digit shifts in four bits: "00e9" builds 0, 0, 0xE, then 0xE9.
        value = value << 4 | static_cast<unsigned>(digit);
    }
    *out = value;
    return true;
}

// Writes 1 to 4 UTF-8 bytes and returns the position after them; U+00E9 gives 0xC0 | 3 = 0xC3,
// then 0x80 | 0x29 = 0xA9.
char* writeUtf8(char* out, unsigned code)
{
    if (code < 0x80)
    {
        *out++ = static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        *out++ = static_cast<char>(0xC0 | code >> 6);
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        *out++ = static_cast<char>(0xE0 | code >> 12);
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        *out++ = static_cast<char>(0xF0 | code >> 18);
        *out++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Returns the text after the string, or null on error.
const char* parseString(Json* item, const char* p)
{
    if (*p != '"')
        return nullptr;
    const char* begin = p + 1;
    const char* end = begin;
    // This first pass only finds the end. An escaped quote is skipped together with its backslash,
    // so "a\"b" ends at the last quote.
    while (*end && *end != '"')
    {
        if (*end == '\\')
        {
            // A backslash as the text's last byte would make the copy step over the terminator.
            if (!end[1])
                return nullptr;
            ++end;
        }
        ++end;
    }

    // Every escape decodes to no more bytes than it spans, so the raw length bounds the output.
    char* out = static_cast<char*>(Json_alloc(static_cast<size_t>(end - begin) + 1, __FILE__, __LINE__));
    if (!out)
        return nullptr;
    item->valueString = out;

    const char* q = begin;
    while (q < end)
    {
        if (*q != '\\')
        {
            *out++ = *q++;
            continue;
        }
        ++q;
        switch (*q)
        {
        case 'b':
            *out++ = '\b';
            ++q;
            break;
        case 'f':
            *out++ = '\f';
            ++q;
            break;
        case 'n':
            *out++ = '\n';
            ++q;
            break;
        case 'r':
            *out++ = '\r';
            ++q;
            break;
        case 't':
            *out++ = '\t';
            ++q;
            break;
        case 'u':
        {
            unsigned code = 0;
            if (!readHex4(q + 1, &code))
                return nullptr;
            q += 5;
            if (code == 0 || (code >= 0xDC00 && code <= 0xDFFF))
                break;
            if (code >= 0xD800 && code <= 0xDBFF)
            {
                if (q[0] != '\\' || q[1] != 'u')
                    break; // no second escape: the high half is dropped
                unsigned low = 0;
                if (!readHex4(q + 2, &low))
                    return nullptr;
                q += 6;
                if (low < 0xDC00 || low > 0xDFFF)
                    break;
                code = 0x10000 + ((code & 0x3FF) << 10 | (low & 0x3FF));
            }
            out = writeUtf8(out, code);
            break;
        }
        default:
            *out++ = *q++;
            break;
        }
    }
    *out = '\0';
    item->type = Json_String;
    // Without a closing quote the string runs to the terminator, and the reader resumes there.
    return *end == '"' ? end + 1 : end;
}

const char* parseNumber(Json* item, const char* p)
{
    char* end = nullptr;
    float value = strtof_l(p, &end, cLocale());
    // end == p means no number could be read at all.
    if (end == p)
        return nullptr;
    // valueFloat keeps the full reading. For example, 3e9 stores INT_MAX in valueInt, and -2.7
    // stores -2.
    item->valueFloat = value;
    // Truncation of a value outside the int range is undefined; clamp instead.
    if (std::isnan(value))
        item->valueInt = 0;
    else if (value >= 2147483648.0f)
        item->valueInt = INT_MAX;
    else if (value < -2147483648.0f)
        item->valueInt = INT_MIN;
    else
        item->valueInt = static_cast<int>(value);
    item->type = Json_Number;
    return end;
}

const char* parseValue(Json* item, const char* p, int depth);

const char* parseArray(Json* item, const char* p, int depth)
{
    item->type = Json_Array;
    // p points at the opening bracket; the next byte may start the first element or be the closing
    // bracket.
    p = skipWhitespace(p + 1);
    if (*p == ']')
        return p + 1;

    // Linked into the parent before it is read, so a failure inside it still reaches Json_dispose
    // from the root.
    Json* child = newItem();
    if (!child)
        return nullptr;
    item->child = child;
    p = parseValue(child, skipWhitespace(p), depth + 1);
    if (!p)
        return nullptr;
    p = skipWhitespace(p);
    item->size = 1;

    for (;;)
    {
        if (*p == ']')
            return p + 1;
        // Anything other than a comma or a closing bracket after an element, the terminator
        // included, fails the whole parse.
        if (*p != ',')
            return nullptr;
        Json* next = newItem();
        if (!next)
            return nullptr;
        child->next = next;
        child = next;
        p = parseValue(child, skipWhitespace(p + 1), depth + 1);
        if (!p)
            return nullptr;
        p = skipWhitespace(p);
        ++item->size;
    }
}

const char* parseObject(Json* item, const char* p, int depth)
{
    item->type = Json_Object;
    p = skipWhitespace(p + 1);
    if (*p == '}')
        return p + 1;

    Json* previous = nullptr;
    for (;;)
    {
        Json* member = newItem();
        if (!member)
            return nullptr;
        if (previous)
            previous->next = member;
        else
            item->child = member;
        previous = member;

        // The member name is read as a string and then moved from valueString to name. valueString
        // stays null until parseValue fills it for a string value.
        p = parseString(member, p);
        if (!p)
            return nullptr;
        member->name = member->valueString;
        member->valueString = nullptr;
        p = skipWhitespace(p);
        if (*p != ':')
            return nullptr;
        p = parseValue(member, skipWhitespace(p + 1), depth + 1);
        if (!p)
            return nullptr;
        p = skipWhitespace(p);
        // size counts members, duplicate names included.
        ++item->size;

        if (*p == '}')
            return p + 1;
        if (*p != ',')
            return nullptr;
        p = skipWhitespace(p + 1);
    }
}

const char* parseValue(Json* item, const char* p, int depth)
{
    // Keywords are tried before strings and numbers, and they match by prefix only.
    if (std::strncmp(p, "null", 4) == 0)
    {
        item->type = Json_NULL;
        return p + 4;
    }
    if (std::strncmp(p, "false", 5) == 0)
    {
        item->type = Json_False;
        return p + 5;
    }
    if (std::strncmp(p, "true", 4) == 0)
    {
        item->type = Json_True;
        // valueInt is 1 only for true; false keeps the zeroed 0.
        item->valueInt = 1;
        return p + 4;
    }
    if (*p == '"')
        return parseString(item, p);
    if (*p == '-' || (*p >= '0' && *p <= '9'))
        return parseNumber(item, p);
    if (*p == '[' || *p == '{')
    {
        // Server replies are shallow; a deep nest is hostile and would exhaust the stack.
        if (depth >= kJsonMaxDepth)
            return nullptr;
        // depth is 0 at the root and grows by one per nesting, so a value may sit inside at most
        // kJsonMaxDepth arrays or objects.
        return *p == '[' ? parseArray(item, p, depth) : parseObject(item, p, depth);
    }
    return nullptr;
}

// Folds only ASCII A-Z; other bytes, UTF-8 included, must match exactly. The texts are equal only
// when both reach their NUL at the same step.
bool equalsIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (!ca)
            return true;
    }
}

} // namespace

void Json_setAllocHooks(JsonMallocFunc mallocFunc, JsonDebugMallocFunc debugMallocFunc, JsonFreeFunc freeFunc)
{
    s_malloc = mallocFunc ? mallocFunc : std::malloc;
    s_debugMalloc = debugMallocFunc;
    s_free = freeFunc ? freeFunc : std::free;
}

void* Json_alloc(size_t size, const char* file, int line)
{
    // When a debug allocator is set, it takes every request in place of the plain one.
    if (s_debugMalloc)
        return s_debugMalloc(size, file, line);
    return s_malloc(size);
}

void* Json_allocZeroed(size_t count, size_t size, const char* file, int line)
{
    // With count 2 and size SIZE_MAX / 2 + 1, the product would wrap to 0; the division check
    // catches that first.
    if (size != 0 && count > static_cast<size_t>(-1) / size)
        return nullptr;
    void* pointer = Json_alloc(count * size, file, line);
    if (pointer)
        std::memset(pointer, 0, count * size);
    return pointer;
}

void Json_free(void* pointer)
{
    s_free(pointer);
}

Json* Json_parse(const char* text)
{
    if (!text)
        return nullptr;
    Json* root = newItem();
    if (!root)
        return nullptr;
    // A failed read may leave a half-built tree under root; disposing of root frees all of it.
    if (!parseValue(root, skipWhitespace(text), 0))
    {
        Json_dispose(root);
        return nullptr;
    }
    return root;
}

void Json_dispose(Json* item)
{
    // Siblings are walked in a loop and children by recursion, so the recursion goes only as deep
    // as the nesting.
    while (item)
    {
        // next is read before the item is freed.
        Json* next = item->next;
        if (item->child)
            Json_dispose(item->child);
        if (item->valueString)
            Json_free(item->valueString);
        if (item->name)
            Json_free(item->name);
        Json_free(item);
        item = next;
    }
}

Json* Json_getItem(Json* object, const char* name)
{
    if (!object)
        return nullptr;
    for (Json* child = object->child; child; child = child->next)
    {
        // A null name matches only an unnamed child, and an unnamed child matches only a null
        // name.
        if (!name || !child->name)
        {
            if (!name && !child->name)
                return child;
            continue;
        }
        if (equalsIgnoringCase(child->name, name))
            return child;
    }
    return nullptr;
}

const char* Json_getString(Json* object, const char* name, const char* defaultValue)
{
    Json* item = Json_getItem(object, name);
    // A child found with a non-string value yields null, not defaultValue.
    return item ? item->valueString : defaultValue;
}

} // namespace engine
