#include "engine/core/PropertyList.h"

#include "engine/core/Log.h"

#include <locale.h> // Required for: newlocale(), strtod_l(): saved numbers must not follow the process locale
#include <plist/plist.h>
#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine
{

namespace
{

locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

enum class Convert
{
    Ok,      // value produced
    Dropped, // type without a Value form: skip the entry
    Failed,  // malformed: the whole read fails
};

// ---- XML reading -------------------------------------------------------------------------------------------

const char* textOf(const tinyxml2::XMLElement* element)
{
    const char* text = element->GetText();
    return text ? text : "";
}

std::string trimmed(const char* text)
{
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
    if (begin != end && *begin == '+')
        ++begin;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::invalid_argument || ptr != end || begin == end)
        return Convert::Failed;
    if (ec == std::errc::result_out_of_range || value < INT_MIN || value > INT_MAX)
    {
        log("FileUtils: property-list integer %s is out of range, dropped", text.c_str());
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
    double value = strtod_l(text.c_str(), &end, cLocale());
    if (end != text.c_str() + text.size())
        return Convert::Failed;
    out = Value(value);
    return Convert::Ok;
}

Convert readXmlValue(const tinyxml2::XMLElement* element, Value& out, int depth);

Convert readXmlDict(const tinyxml2::XMLElement* element, Value& out, int depth)
{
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
        if (depth >= PropertyList::kMaxDepth)
            return Convert::Failed;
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
    return Convert::Failed;
}

bool parseXml(const char* bytes, size_t size, Value& root)
{
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(bytes, size) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* element = document.RootElement();
    if (!element)
        return false;
    if (std::strcmp(element->Name(), "plist") == 0)
    {
        element = element->FirstChildElement();
        if (!element)
            return false;
    }
    return readXmlValue(element, root, 0) == Convert::Ok;
}

// ---- binary reading (libplist) -----------------------------------------------------------------------------

Convert readNode(plist_t node, Value& out, int depth)
{
    switch (plist_get_node_type(node))
    {
    case PLIST_BOOLEAN:
    {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        out = Value(value != 0);
        return Convert::Ok;
    }
    case PLIST_UINT:
    {
        uint64_t raw = 0;
        plist_get_uint_val(node, &raw);
        // The library keeps signed 64-bit integers in two's complement.
        auto value = static_cast<int64_t>(raw);
        if (value < INT_MIN || value > INT_MAX)
        {
            log("FileUtils: property-list integer %lld is out of range, dropped", static_cast<long long>(value));
            return Convert::Dropped;
        }
        out = Value(static_cast<int>(value));
        return Convert::Ok;
    }
    case PLIST_REAL:
    {
        double value = 0;
        plist_get_real_val(node, &value);
        out = Value(value);
        return Convert::Ok;
    }
    case PLIST_STRING:
    {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        out = Value(std::string(text ? text : ""));
        free(text);
        return Convert::Ok;
    }
    case PLIST_ARRAY:
    {
        if (depth >= PropertyList::kMaxDepth)
            return Convert::Failed;
        ValueVector vector;
        uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i)
        {
            Value value;
            Convert result = readNode(plist_array_get_item(node, i), value, depth + 1);
            if (result == Convert::Failed)
                return result;
            if (result == Convert::Ok)
                vector.push_back(std::move(value));
        }
        out = Value(std::move(vector));
        return Convert::Ok;
    }
    case PLIST_DICT:
    {
        if (depth >= PropertyList::kMaxDepth)
            return Convert::Failed;
        ValueMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        Convert status = Convert::Ok;
        for (;;)
        {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            if (!item)
            {
                free(key);
                break;
            }
            Value value;
            Convert result = readNode(item, value, depth + 1);
            if (result == Convert::Ok)
                map[key ? key : ""] = std::move(value);
            free(key);
            if (result == Convert::Failed)
            {
                status = result;
                break;
            }
        }
        free(iter);
        if (status == Convert::Ok)
            out = Value(std::move(map));
        return status;
    }
    default:
        return Convert::Dropped;
    }
}

bool parseBinary(const char* bytes, size_t size, Value& root)
{
    if (size > UINT32_MAX)
        return false;
    plist_t plist = nullptr;
    plist_from_bin(bytes, static_cast<uint32_t>(size), &plist);
    if (!plist)
        return false;
    bool ok = readNode(plist, root, 0) == Convert::Ok;
    plist_free(plist);
    return ok;
}

// ---- XML writing -------------------------------------------------------------------------------------------

// Strict UTF-8 (no overlongs, surrogates or values above U+10FFFF) without U+0000, which XML cannot carry.
bool isEncodableText(const std::string& text)
{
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
    for (char c : text)
    {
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
        if (!appendEscaped(out, value.asString()))
            return false;
        out += "</string>\n";
        return true;
    case Value::Type::VECTOR:
    {
        if (depth >= PropertyList::kMaxDepth)
            return false;
        const ValueVector& vector = value.asValueVector();
        indent(out, depth);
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
        return true;
    }
}

} // namespace

bool PropertyList::parse(const char* bytes, size_t size, Value& root)
{
    root.clear();
    if (!bytes || size == 0)
        return false;
    bool ok = size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0 ? parseBinary(bytes, size, root)
                                                                  : parseXml(bytes, size, root);
    if (!ok)
        root.clear();
    return ok;
}

bool PropertyList::toXml(const Value& root, std::string& out)
{
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n";
    if (root.getType() != Value::Type::MAP && root.getType() != Value::Type::VECTOR)
        return false;
    if (!writeXmlValue(out, root, 0))
    {
        out.clear();
        return false;
    }
    out += "</plist>\n";
    return true;
}

} // namespace engine
