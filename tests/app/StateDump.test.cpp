/*
 * Tests StateDump, which turns a folder into JSON keyed by paths relative to the folder. Files
 * ending in .svd that parse as property lists appear as their contents, with object keys sorted at
 * every depth and two-space indentation. Any other file, including an .svd that fails to parse,
 * appears as its byte count and an FNV-1a hash in hex. The second test pins toJson's forms for
 * single values.
 */
#include "app/StateDump.h"

#include "engine/core/PropertyList.h"
#include "engine/core/Value.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Creates missing parent folders first so nested paths such as sub/... can be written. The bytes
// are written in binary mode so they are stored exactly.
void writeDumpFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// The same state gives the same bytes: members sorted at every level, so
// the order a record happens to hold its keys in never shows.
TEST(StateDump, WritesEveryFileSortedWithPropertyListsAsValues)
{
    test::TempDir dir;
    engine::ValueMap nested{{"b", engine::Value(true)}, {"a", engine::Value("say \"hi\"")}};
    // The keys are inserted out of order and include an empty map. The dump prints the empty map
    // as {} on one line, while a non-empty map or list opens across lines.
    engine::ValueMap record{{"zeta", engine::Value(1)},
                            {"alpha", engine::Value(nested)},
                            {"list", engine::Value(engine::ValueVector{engine::Value(1.5), engine::Value("x")})},
                            {"empty", engine::Value(engine::ValueMap{})}};
    std::string xml;
    ASSERT_TRUE(engine::PropertyList::toXml(engine::Value(record), xml));
    writeDumpFile(dir.file("sub/game.Record.svd"), xml);
    writeDumpFile(dir.file("abc.bin"), "abc");
    // "nope" is not a property list, so bad.svd falls back to the byte-count form.
    writeDumpFile(dir.file("bad.svd"), "nope");

    EXPECT_EQ(StateDump::ofFolder(dir.path()), "{\n"
                                               "  \"abc.bin\": {\"bytes\": 3, \"fnv1a\": \"e71fa2190541574b\"},\n"
                                               "  \"bad.svd\": {\"bytes\": 4, \"fnv1a\": \"3beb1bbad14c75e1\"},\n"
                                               "  \"sub/game.Record.svd\": {\n"
                                               "    \"alpha\": {\n"
                                               "      \"a\": \"say \\\"hi\\\"\",\n"
                                               "      \"b\": true\n"
                                               "    },\n"
                                               "    \"empty\": {},\n"
                                               "    \"list\": [\n"
                                               "      1.5,\n"
                                               "      \"x\"\n"
                                               "    ],\n"
                                               "    \"zeta\": 1\n"
                                               "  }\n"
                                               "}\n");
}

// Floats and doubles are printed with enough digits to read back exactly, so 0.1f gives
// 0.100000001 and the double 0.1 gives 0.10000000000000001. A tab is escaped as \t and an empty
// Value is null.
TEST(StateDump, WritesNumbersWithAllTheirDigits)
{
    const struct
    {
        engine::Value value;
        const char* json;
    } cases[] = {
        {engine::Value(0.1f), "0.100000001"}, {engine::Value(0.1), "0.10000000000000001"},    {engine::Value(-7), "-7"},
        {engine::Value(false), "false"},      {engine::Value("tab\there"), "\"tab\\there\""}, {engine::Value(), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StateDump::toJson(c.value), c.json);
}
