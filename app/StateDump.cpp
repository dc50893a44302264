/*
 * Turns a save folder into one JSON text whose bytes depend only on the folder's contents.
 * ofFolder walks the regular files, sends parsed property lists through toJson and every other
 * file through fileSummary. object writes members in name order, and toJson recurses through
 * engine values with a depth that indent turns into two blanks per level.
 */
#include "app/StateDump.h"

#include "engine/core/PropertyList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// The buffer holds 40 characters, enough for the %.9g and %.17g forms toJson passes, which keep
// every float or double digit so a value reads back exactly.
std::string number(const char* format, double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string indent(int depth)
{
    return std::string(static_cast<size_t>(depth) * 2, ' ');
}

// Members arrive already rendered. The std::map hands them over sorted by key, which keeps the
// output the same for the same state; at depth 0 one member prints as "{\n  \"a\": 1\n}".
std::string object(const std::map<std::string, std::string>& members, int depth)
{
    if (members.empty())
        return "{}";
    std::string out = "{\n";
    bool first = true;
    for (const auto& member : members)
    {
        out += (first ? "" : ",\n") + indent(depth + 1) + quoted(member.first) + ": " + member.second;
        first = false;
    }
    return out + "\n" + indent(depth) + "}";
}

std::string fileSummary(const std::string& bytes)
{
    // 64-bit FNV-1a: each byte is xored into the hash, then the hash is multiplied by the prime,
    // so any change to the contents changes the summary.
    uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : bytes)
    {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char text[80];
    std::snprintf(text, sizeof(text), "{\"bytes\": %zu, \"fnv1a\": \"%016llx\"}", bytes.size(),
                  static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

std::string StateDump::toJson(const engine::Value& value, int depth)
{
    using Type = engine::Value::Type;
    // Each case returns, so the closing return is reached only for a type value outside the listed
    // ones.
    switch (value.getType())
    {
    case Type::NONE:
        return "null";
    case Type::BYTE:
    case Type::INTEGER:
        return std::to_string(value.asInt());
    case Type::FLOAT:
        return number("%.9g", static_cast<double>(value.asFloat()));
    case Type::DOUBLE:
        return number("%.17g", value.asDouble());
    case Type::BOOLEAN:
        return value.asBool() ? "true" : "false";
    case Type::STRING:
        return quoted(value.asString());
    case Type::VECTOR:
    {
        const engine::ValueVector& items = value.asValueVector();
        if (items.empty())
            return "[]";
        std::string out = "[\n";
        for (size_t i = 0; i < items.size(); ++i)
            out += (i ? ",\n" : "") + indent(depth + 1) + toJson(items[i], depth + 1);
        return out + "\n" + indent(depth) + "]";
    }
    case Type::MAP:
    {
        // Members are copied into a sorted map, so the key order is fixed whatever order the value
        // map iterates in.
        std::map<std::string, std::string> members;
        for (const auto& entry : value.asValueMap())
            members[entry.first] = toJson(entry.second, depth + 1);
        return object(members, depth);
    }
    case Type::INT_KEY_MAP:
    {
        std::map<std::string, std::string> members;
        // Integer keys become strings before sorting, so the keys 2 and 10 come out as "10" then
        // "2".
        for (const auto& entry : value.asIntKeyMap())
            members[std::to_string(entry.first)] = toJson(entry.second, depth + 1);
        return object(members, depth);
    }
    }
    return "null";
}

std::string StateDump::ofFolder(const std::string& folder)
{
    std::map<std::string, std::string> members;
    std::error_code error;
    // Iteration ends at the first error the iterator reports, and the files read so far stay in
    // the result.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (!it->is_regular_file(error))
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string extension = it->path().extension().string();
        engine::Value root;
        // The parse is tried only for the two extensions; a file that fails to parse falls back to
        // the size-and-hash summary.
        const bool propertyList = (extension == ".svd" || extension == ".plist") &&
                                  engine::PropertyList::parse(bytes.data(), bytes.size(), root);
        // The generic form uses forward slashes, so the same folder gives the same member names on
        // every platform.
        const std::string name = it->path().lexically_relative(folder).generic_string();
        // Depth 1 because each file is a member of the top-level object.
        members[name] = propertyList ? toJson(root, 1) : fileSummary(bytes);
    }
    return object(members, 0) + "\n";
}
