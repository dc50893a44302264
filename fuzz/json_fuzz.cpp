// Feeds arbitrary bytes to the JSON reader and walks the resulting tree.
#include "engine/json/Json.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{

// Returns a count over the whole tree: it follows `next` across siblings and recurses into
// `child`, adding one per item plus the lengths of its value and name. This makes the walk read
// every string the parser produced.
size_t walk(engine::Json* item)
{
    size_t count = 0;
    for (; item; item = item->next)
    {
        ++count;
        if (item->valueString)
            count += std::strlen(item->valueString);
        if (item->name)
            count += std::strlen(item->name);
        count += walk(item->child);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is copied into a `std::string` so that `c_str()` ends in a terminator; a zero byte
    // inside the input ends the text the parser sees.
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Json* root = engine::Json_parse(text.c_str());
    if (root)
    {
        walk(root);
        engine::Json_getString(root, "results", "");
        engine::Json_getItem(root, nullptr);
    }
    engine::Json_dispose(root);
    return 0;
}
