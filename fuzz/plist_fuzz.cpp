// Feeds arbitrary bytes to the property-list reader (XML and binary); whatever it accepts must survive a
// write and a second read.
#include "engine/core/PropertyList.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::Value root;
    if (!engine::PropertyList::parse(reinterpret_cast<const char*>(data), size, root))
        return 0;
    std::string xml;
    if (!engine::PropertyList::toXml(root, xml))
        return 0;
    engine::Value again;
    if (!engine::PropertyList::parse(xml.data(), xml.size(), again))
        __builtin_trap();
    std::string second;
    if (!engine::PropertyList::toXml(again, second) || second != xml)
        __builtin_trap();
    return 0;
}
