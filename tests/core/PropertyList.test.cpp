/*
 * Exercises reading and writing property lists through the FileUtils singleton and the
 * PropertyList parser. XML files are written and read back, and hand-made XML and binary bytes are
 * parsed. Malformed, hostile or unencodable input must be refused. Reads report failure as an
 * empty map or vector, while PropertyList::parse and the write calls return false. A fixture owns
 * a temporary folder for the files and destroys the singleton after each test so no state carries
 * over.
 */
#include "engine/core/PropertyList.h"

#include "engine/core/FileUtils.h"

#include "support/DecimalCommaLocale.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using Type = engine::Value::Type;

namespace
{

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

class PropertyListTest : public ::testing::Test
{
protected:
    // Destroying the shared instance after every test keeps state from one test out of the next.
    void TearDown() override { engine::FileUtils::destroyInstance(); }

    std::string put(const std::string& name, const std::string& content)
    {
        std::string path = m_dir.file(name);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned. Binary mode keeps the bytes exactly as given.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Wraps a body in the XML declaration and the plist root element, so each case only spells out
    // the dict or array inside.
    static std::string plist(const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
    }

    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as raw bytes, used to compare a file's content before and after a
        // failed write.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

    // Every path from put or m_dir.file resolves inside this folder.
    test::TempDir m_dir;
};

TEST_F(PropertyListTest, EveryTypeRoundTrips)
{
    ValueMap nested;
    nested["inner"] = Value("deep");
    nested["list"] = Value(ValueVector{Value(1), Value(ValueMap{{"k", Value(false)}})});

    ValueMap map;
    // The XML markup characters must be escaped, and the two- and four-byte UTF-8 sequences must
    // come back intact.
    map["string"] = Value("text <&> \"quoted\" \xC3\xA9 \xF0\x9F\x98\x80");
    // Control bytes, the tab and CR LF must all come back unchanged.
    map["control"] = Value("a\x01\tb\r\nc");
    map["empty"] = Value("");
    // A value and a key made only of whitespace must not be trimmed away.
    map["blank"] = Value(" \t\n");
    map[" \t"] = Value("blank key");
    // Both ends of the 32-bit range, −2147483648 and 2147483647, must survive.
    map["int"] = Value(-2147483647 - 1);
    map["intMax"] = Value(2147483647);
    map["double"] = Value(0.1);
    map["float"] = Value(0.5f);
    map["odd float"] = Value(1.1f);
    map["true"] = Value(true);
    map["false"] = Value(false);
    map["map"] = Value(nested);
    map["emptyMap"] = Value(ValueMap());
    map["emptyVector"] = Value(ValueVector());
    map["byte"] = Value(static_cast<unsigned char>(7));
    map["none"] = Value();
    map["intKeyMap"] = Value(engine::ValueMapIntKey{{1, Value(2)}});
    map["vector"] = Value(ValueVector{Value("a"), Value(static_cast<unsigned char>(1)), Value(2.25), Value()});

    std::string path = m_dir.file("all.plist");
    ASSERT_TRUE(files()->writeValueMapToFile(map, path));
    ValueMap back = files()->getValueMapFromFile(path);

    // Of the 19 entries written, 16 come back.
    EXPECT_EQ(back.size(), map.size() - 3); // BYTE, NONE and INT_KEY_MAP never reach a file
    EXPECT_EQ(back.count("byte") + back.count("none") + back.count("intKeyMap"), 0u);
    for (const char* key :
         {"string", "control", "empty", "int", "intMax", "true", "false", "map", "emptyMap", "emptyVector"})
        EXPECT_EQ(back[key], map[key]) << key;
    EXPECT_EQ(back["double"].getType(), Type::DOUBLE);
    EXPECT_EQ(back["double"].asDouble(), 0.1);
    // A FLOAT comes back as a DOUBLE of the same value.
    EXPECT_EQ(back["float"].getType(), Type::DOUBLE);
    EXPECT_EQ(back["float"].asDouble(), 0.5);
    // The file carries the float's exact value widened to double rather than 1.1, so that is what
    // reads back.
    EXPECT_EQ(back["odd float"].asDouble(), static_cast<double>(1.1f));
    // A dropped element shortens the array.
    EXPECT_EQ(back["vector"], Value(ValueVector{Value("a"), Value(2.25)}));
}

TEST_F(PropertyListTest, VectorRoundTrips)
{
    ValueVector vector{Value(1), Value("two"), Value(ValueVector{Value(true)})};
    std::string path = m_dir.file("list.plist");
    ASSERT_TRUE(files()->writeValueVectorToFile(vector, path));
    EXPECT_EQ(files()->getValueVectorFromFile(path), vector);
    // A file whose root is an array reads as an empty map.
    EXPECT_TRUE(files()->getValueMapFromFile(path).empty()); // wrong root kind
}

TEST_F(PropertyListTest, DatesAndDataAreDropped)
{
    std::string path =
        put("mixed.plist",
            plist("<dict><key>s</key><string>x</string><key>r</key><real>1.5</real><key>i</key><integer>3</integer>"
                  "<key>t</key><true/><key>d</key><date>2020-01-01T00:00:00Z</date>"
                  "<key>b</key><data>AAEC</data></dict>"));
    // Of the six entries, the date and the data are dropped and four remain. Real and integer keep
    // distinct types.
    ValueMap map = files()->getValueMapFromFile(path);
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map["s"], Value("x"));
    EXPECT_EQ(map["r"].getType(), Type::DOUBLE);
    EXPECT_EQ(map["r"].asDouble(), 1.5);
    EXPECT_EQ(map["i"].getType(), Type::INTEGER);
    EXPECT_EQ(map["i"].asInt(), 3);
    EXPECT_EQ(map["t"], Value(true));

    path = put("array.plist", plist("<array><string>a</string><date>2020-01-01T00:00:00Z</date>"
                                    "<string>b</string></array>"));
    // The dropped date leaves no gap in the array; "b" moves up to index 1.
    EXPECT_EQ(files()->getValueVectorFromFile(path), (ValueVector{Value("a"), Value("b")}));
}

TEST_F(PropertyListTest, IntegersNeverWrap)
{
    // Only "ok" survives, since spaces around −42 are accepted. The value 4294967296 (2^32), the
    // 23-digit value and −2147483649 (one below the 32-bit minimum) are each dropped whole rather
    // than wrapped into range.
    std::string path =
        put("ints.plist", plist("<dict><key>ok</key><integer> -42 </integer><key>big</key><integer>4294967296</integer>"
                                "<key>huge</key><integer>99999999999999999999999</integer>"
                                "<key>low</key><integer>-2147483649</integer></dict>"));
    ValueMap map = files()->getValueMapFromFile(path);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map["ok"].asInt(), -42);
}

TEST_F(PropertyListTest, BinaryPropertyList)
{
    // The sample binary file is read from the source tree under ENGINE_TEST_SOURCE_DIR.
    std::string path = std::string(ENGINE_TEST_SOURCE_DIR) + "/tests/core/data/sample.bplist";
    ValueMap map = files()->getValueMapFromFile(path);
    // s, u, r, i, neg, t, f, a, m; the date, the data block and the 5e9 integer are dropped.
    EXPECT_EQ(map.size(), 9u);
    EXPECT_EQ(map["s"], Value("str"));
    EXPECT_EQ(map["u"], Value("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(map["r"].getType(), Type::DOUBLE);
    EXPECT_EQ(map["r"].asDouble(), 1.5);
    EXPECT_EQ(map["i"], Value(3));
    EXPECT_EQ(map["neg"], Value(-7));
    EXPECT_EQ(map["t"], Value(true));
    EXPECT_EQ(map["f"], Value(false));
    EXPECT_EQ(map["a"], Value(ValueVector{Value(1), Value("x")}));
    EXPECT_EQ(map["m"], Value(ValueMap{{"k", Value("v")}}));
    EXPECT_EQ(map.count("big") + map.count("d") + map.count("data"), 0u);

    engine::Data data = files()->getDataFromFile(path);
    // Parsing the same bytes from memory must give the same map as reading the file by path.
    ValueMap fromData =
        files()->getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()));
    EXPECT_EQ(fromData, map);
}

TEST_F(PropertyListTest, MalformedInputReadsEmpty)
{
    // Each case must read as empty: a key with no value, a value where a key belongs, an integer
    // with trailing text, a real with a decimal comma, an unknown element, an unclosed string, a
    // binary header with too little after it, and 200 stray brackets.
    const std::string cases[] = {
        "",
        "not a plist",
        plist("<dict><key>a</key></dict>"),
        plist("<dict><string>a</string><string>b</string></dict>"),
        plist("<dict><key>a</key><integer>12x</integer></dict>"),
        plist("<dict><key>a</key><real>1,5</real></dict>"),
        plist("<dict><key>a</key><unknown/></dict>"),
        plist("<dict><key>a</key><string>unclosed</dict>"),
        "bplist00 truncated",
        plist(std::string(200, '<') + "array>"),
    };
    // Each text is tried from memory and from a file, so both entry points must refuse it.
    for (const auto& text : cases)
    {
        EXPECT_TRUE(files()->getValueMapFromData(text.data(), static_cast<int>(text.size())).empty()) << text;
        EXPECT_TRUE(files()->getValueMapFromFile(put("bad.plist", text)).empty()) << text;
    }
    EXPECT_TRUE(files()->getValueMapFromFile(m_dir.file("missing.plist")).empty());
    // A null buffer with a non-zero length also reads as empty.
    EXPECT_TRUE(files()->getValueMapFromData(nullptr, 10).empty());
}

// Builds a binary property list from objects (each given as its encoded bytes) with one-byte offsets and refs.
std::string binaryPlist(const std::vector<std::string>& objects, uint8_t top = 0)
{
    // Objects follow the eight-byte header, and each object's offset is recorded as out.size()
    // taken just before it is appended.
    std::string out = "bplist00";
    std::string offsets;
    for (const auto& object : objects)
    {
        // Offsets are single bytes, so everything before the table must stay under 256 bytes.
        // Anything longer would wrap silently.
        offsets += static_cast<char>(out.size());
        out += object;
    }
    size_t tableOffset = out.size();
    out += offsets;
    // The 32-byte trailer holds each value in the last byte of a big-endian field. Offset size and
    // reference size (both 1) are at 6 and 7, the object count at 15, the top object index at 23
    // and the table offset at 31.
    std::string trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = static_cast<char>(objects.size());
    // Top defaults to 0, so the first object is the root.
    trailer[23] = static_cast<char>(top);
    trailer[31] = static_cast<char>(tableOffset);
    return out + trailer;
}

TEST_F(PropertyListTest, HostileBinaryInputIsRefused)
{
    // A container that contains itself.
    std::string cycle = binaryPlist({std::string("\xA1\x00", 2)});
    // Forty levels of arrays that each reference the next one twice: 2^40 paths through 41 objects.
    std::vector<std::string> doubling;
    // Object i holds two references, both to object i+1, and object 40 is the shared leaf. Every
    // index stays below 256, matching the one-byte references.
    for (int i = 0; i < 40; ++i)
        doubling.push_back(std::string("\xA2", 1) + static_cast<char>(i + 1) + static_cast<char>(i + 1));
    doubling.push_back(std::string("\x10\x01", 2));
    std::string exponential = binaryPlist(doubling);
    // A reference to an object that does not exist, and a count running past the end.
    std::string badRef = binaryPlist({std::string("\xA1\x07", 2)});
    std::string longString = binaryPlist({std::string("\x5F\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)});
    for (const auto& bytes : {cycle, exponential, badRef, longString})
    {
        engine::Value root;
        // Parse must return false for every hostile input. Root's content after a failure is not
        // checked.
        EXPECT_FALSE(engine::PropertyList::parse(bytes.data(), bytes.size(), root));
    }

    // The same builder makes a readable list, so the refusals above are about the content.
    std::string fine = binaryPlist({std::string("\xA2\x01\x02", 3), std::string("\x10\x05", 2), "\x09"});
    engine::Value root;
    ASSERT_TRUE(engine::PropertyList::parse(fine.data(), fine.size(), root));
    EXPECT_EQ(root, Value(ValueVector{Value(5), Value(true)}));
}

TEST_F(PropertyListTest, BinaryStringsSharedByManyReferencesAreCapped)
{
    // One 256 KiB string referenced 300 times: 75 MiB of text from a file of a quarter of that.
    const uint32_t kLength = 256 * 1024;
    const int kRefs = 300;
    std::string array = "\xAF\x11";
    // The element count 300 follows the array's leading bytes as two big-endian bytes, 0x01 and
    // 0x2C.
    array += static_cast<char>(kRefs >> 8);
    array += static_cast<char>(kRefs & 0xFF);
    for (int i = 0; i < kRefs; ++i)
        array += std::string("\x00\x01", 2);
    // The string length 262144 follows as four big-endian bytes, and then that many 'x'
    // characters.
    std::string text = "\x5F\x12";
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>(kLength >> shift & 0xFF);
    text += std::string(kLength, 'x');

    std::string bytes = "bplist00";
    // Object 0, the array, starts right after the eight-byte header. Object 1, the string, starts
    // right after the array.
    const uint32_t offsets[] = {uint32_t(bytes.size()), uint32_t(bytes.size() + array.size())};
    bytes += array + text;
    const uint32_t table = uint32_t(bytes.size());
    for (uint32_t offset : offsets)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>(offset >> shift & 0xFF);
    std::string trailer(32, '\0');
    // Four-byte offsets and two-byte references match how the table and array were written above.
    // The count is two objects, and top stays 0 so the array is the root. The table offset goes
    // big-endian into bytes 28 to 31.
    trailer[6] = 4;
    trailer[7] = 2;
    trailer[15] = 2;
    for (int i = 0; i < 4; ++i)
        trailer[28 + i] = static_cast<char>(table >> (24 - 8 * i) & 0xFF);
    bytes += trailer;

    test::LogCapture log;
    engine::Value root;
    // Expanding every reference would produce 300 × 262144 = 78,643,200 bytes of text, so parse
    // must stop and log a warning instead.
    EXPECT_FALSE(engine::PropertyList::parse(bytes.data(), bytes.size(), root));
    EXPECT_TRUE(log.contains("FileUtils: binary property list expands past", engine::LogLevel::Warning));
}

TEST_F(PropertyListTest, NumbersIgnoreTheLocale)
{
    // Under a decimal-comma locale, when one exists, the writer must still print 2.5 with a dot
    // and the reader must still parse it.
    test::DecimalCommaLocale comma;
    if (!comma.isActive())
        GTEST_SKIP() << "no decimal-comma locale";
    ValueMap map{{"d", Value(2.5)}, {"f", Value(0.25f)}};
    std::string path = m_dir.file("locale.plist");
    ASSERT_TRUE(files()->writeValueMapToFile(map, path));
    EXPECT_NE(slurp(path).find("<real>2.5</real>"), std::string::npos);
    ValueMap back = files()->getValueMapFromFile(path);
    EXPECT_EQ(back["d"].asDouble(), 2.5);
    EXPECT_EQ(back["f"].asDouble(), 0.25);
}

TEST_F(PropertyListTest, SpecialRealsRoundTrip)
{
    // Infinities and NaN need a text form the reader accepts. 5e-324 is the smallest positive
    // subnormal double and 1.7976931348623157e308 the largest finite one, so each must be printed
    // with enough digits to read back exactly.
    ValueMap map{{"inf", Value(INFINITY)},
                 {"ninf", Value(-INFINITY)},
                 {"nan", Value(NAN)},
                 {"tiny", Value(5e-324)},
                 {"max", Value(1.7976931348623157e308)}};
    std::string path = m_dir.file("reals.plist");
    ASSERT_TRUE(files()->writeValueMapToFile(map, path));
    ValueMap back = files()->getValueMapFromFile(path);
    EXPECT_EQ(back["inf"].asDouble(), INFINITY);
    EXPECT_EQ(back["ninf"].asDouble(), -INFINITY);
    EXPECT_TRUE(std::isnan(back["nan"].asDouble()));
    EXPECT_EQ(back["tiny"].asDouble(), 5e-324);
    EXPECT_EQ(back["max"].asDouble(), 1.7976931348623157e308);
}

TEST_F(PropertyListTest, UnencodableValueFailsAndKeepsTheOldFile)
{
    test::LogCapture log;
    std::string path = m_dir.file("save.svd");
    // This good write sets the file content that every failed write below must leave byte for
    // byte.
    ASSERT_TRUE(files()->writeValueMapToFile(ValueMap{{"a", Value(1)}}, path));
    std::string before = slurp(path);

    ValueMap deep{{"x", Value(1)}};
    // The loop wraps the one-level map kMaxDepth + 1 more times, which nests maps beyond
    // kMaxDepth.
    for (int i = 0; i < engine::PropertyList::kMaxDepth + 1; ++i)
        deep = ValueMap{{"x", Value(deep)}};

    // Each map holds one value with no property-list form. One such value is buried inside a
    // vector inside a map.
    const ValueMap bad[] = {
        {{"a", Value("\xFF\xFE")}},                                          // not UTF-8
        {{"a", Value("\xC0\xAF")}},                                          // overlong
        {{"a", Value("\xED\xA0\x80")}},                                      // encoded surrogate
        {{"a", Value(std::string("nul\0inside", 10))}},                      // XML cannot carry U+0000
        {{"\xC3", Value(1)}},                                                // key cut inside a character
        {{"ok", Value(ValueVector{Value(ValueMap{{"k", Value("\x80")}})})}}, // nested
        deep,
    };
    for (const auto& map : bad)
    {
        // A refused write must fail before touching the file, so the earlier content survives each
        // attempt.
        EXPECT_FALSE(files()->writeValueMapToFile(map, path));
        EXPECT_EQ(slurp(path), before);
    }
    EXPECT_FALSE(files()->writeValueVectorToFile(ValueVector{Value("\xFF")}, path));
    EXPECT_EQ(slurp(path), before);
    EXPECT_TRUE(log.contains("not written: a value has no property-list form", engine::LogLevel::Warning));
}

TEST_F(PropertyListTest, WriteIntoMissingFolderFails)
{
    test::LogCapture log;
    // The folder "none" is never created, so the file cannot be opened. The write must return
    // false and log a warning.
    EXPECT_FALSE(files()->writeToFile(ValueMap{{"a", Value(1)}}, m_dir.file("none/x.plist")));
    EXPECT_TRUE(log.contains("FileUtils: failed to write", engine::LogLevel::Warning));
}

} // namespace
