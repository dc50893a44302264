#pragma once

#include <cstddef>

namespace engine
{

/// Item types of a parsed JSON tree (the `type` field of `Json`).
enum
{
    Json_False = 0,
    Json_True = 1,
    Json_NULL = 2,
    Json_Number = 3,
    Json_String = 4,
    Json_Array = 5,
    Json_Object = 6,
};

/// One item of a parsed JSON tree: a plain zero-filled record. The children of an array or object form a
/// singly linked list through `next` in document order; duplicate member names all stay in the tree.
/// Strings are owned by the item and freed by `Json_dispose`.
struct Json
{
    Json* next;
    Json* child;
    int type;
    int size;          ///< number of children of an array or object, 0 otherwise
    char* valueString; ///< decoded UTF-8, NUL-terminated; null unless type is Json_String
    int valueInt;      ///< a number truncated toward zero (clamped to the int range); 1 for true
    float valueFloat;  ///< a number's value
    char* name;        ///< member name inside an object, null otherwise
};

/// Nesting of arrays and objects deeper than this fails the parse (it bounds the reader's recursion).
constexpr int kJsonMaxDepth = 256;

/// Parses one JSON value from a NUL-terminated text. Leading bytes 1..32 are skipped; text after the value is
/// ignored. Returns null for a null text or on any error (malformed input, nesting deeper than kJsonMaxDepth,
/// allocation failure); the partial tree is then freed. The caller frees the result with `Json_dispose`.
Json* Json_parse(const char* text);

/// Frees the item, every sibling after it and all their children, strings and names. Null is ignored.
void Json_dispose(Json* item);

/// The first child whose name equals `name`, ignoring ASCII case; a null name matches only an unnamed child.
/// Null when there is none or `object` is null.
Json* Json_getItem(Json* object, const char* name);

/// valueString of `Json_getItem(object, name)`, or `defaultValue` when there is no such child. A child that is
/// not a string gives its null valueString. The result belongs to the tree.
const char* Json_getString(Json* object, const char* name, const char* defaultValue);

/// Allocation hooks used for every item and string. Defaults: `malloc`, no debug allocator, `free`. When a debug
/// allocator is set it replaces the plain one and receives the requesting source file and line.
using JsonMallocFunc = void* (*)(size_t size);
using JsonDebugMallocFunc = void* (*)(size_t size, const char* file, int line);
using JsonFreeFunc = void (*)(void* pointer);

/// Replaces the hooks; a null plain allocator or release function restores the default. Set them before any
/// parse starts: the hooks are not synchronised.
void Json_setAllocHooks(JsonMallocFunc mallocFunc, JsonDebugMallocFunc debugMallocFunc, JsonFreeFunc freeFunc);

void* Json_alloc(size_t size, const char* file, int line);
/// count * size zero-filled bytes; null on overflow or allocation failure.
void* Json_allocZeroed(size_t count, size_t size, const char* file, int line);
void Json_free(void* pointer);

} // namespace engine
