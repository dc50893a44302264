/*
 * Tests the engine's Json parser. Malformed text yields null, and nesting is limited by
 * kJsonMaxDepth. Each number is stored both as a truncated, clamped int and as a float, and string
 * escapes are decoded. A parsed tree links each node's children through child and next, with names
 * on object members and a size count. Json_getItem and Json_getString look members up by name
 * regardless of case. Allocation hooks fail allocations one by one to walk the error paths, and a
 * debug hook checks that source locations reach the allocator.
 */
#include "engine/json/Json.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

using engine::Json;

// Frees the whole tree through Json_dispose, so a failed ASSERT in mid-test still releases it.
struct JsonDeleter
{
    void operator()(Json* item) const { engine::Json_dispose(item); }
};
using JsonPtr = std::unique_ptr<Json, JsonDeleter>;

// The parser gets a C string, so it sees nothing after an embedded NUL.
JsonPtr parse(const std::string& text)
{
    return JsonPtr(engine::Json_parse(text.c_str()));
}

// Inputs that must fail, most of them shapes a broken or hostile server reply can take.
struct FailCase
{
    const char* name;
    std::string text;
};

// gtest prints each case by its name instead of its text; one text is a million brackets long.
void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonFailTest : public ::testing::TestWithParam<FailCase>
{
};

TEST_P(JsonFailTest, ParseFails)
{
    EXPECT_EQ(parse(GetParam().text), nullptr);
}

// TooDeep is one level past the limit. VeryDeepUnclosed opens a million arrays and never closes
// them. Test names come from the case names.
INSTANTIATE_TEST_SUITE_P(
    Malformed, JsonFailTest,
    ::testing::Values(FailCase{"Empty", ""}, FailCase{"OnlyWhitespace", " \t\n"}, FailCase{"Word", "nul"},
                      FailCase{"TrailingCommaArray", "[1,]"}, FailCase{"TrailingCommaObject", "{\"a\":1,}"},
                      FailCase{"MissingColon", "{\"a\" 1}"}, FailCase{"UnquotedName", "{a:1}"},
                      FailCase{"UnclosedArray", "[1, 2"}, FailCase{"UnclosedObject", "{\"a\":1"},
                      FailCase{"ArrayBadSeparator", "[1;2]"}, FailCase{"LoneMinus", "-"}, FailCase{"Plus", "+1"},
                      FailCase{"BackslashAtEnd", "\"abc\\"}, FailCase{"BackslashAtEndInObject", "{\"a\":\"x\\"},
                      FailCase{"ShortUnicodeAtEnd", "\"\\u12"}, FailCase{"ShortUnicodeBeforeQuote", "\"\\u12\""},
                      FailCase{"UnicodeNotHex", "\"\\u12g4\""}, FailCase{"UnicodeSignedHex", "\"\\u-123\""},
                      FailCase{"ShortLowSurrogate", "\"\\ud83d\\ude0\""}, FailCase{"NameWithBackslashAtEnd", "{\"a\\"},
                      FailCase{"TooDeep", std::string(engine::kJsonMaxDepth + 1, '[') +
                                              std::string(engine::kJsonMaxDepth + 1, ']')},
                      FailCase{"VeryDeepUnclosed", std::string(1000000, '[')}),
    [](const auto& param) { return std::string(param.param.name); });

// Exactly kJsonMaxDepth levels still parse; TooDeep above shows that one more fails.
TEST(JsonTest, NestingUpToTheLimitParses)
{
    auto root = parse(std::string(engine::kJsonMaxDepth, '[') + std::string(engine::kJsonMaxDepth, ']'));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type, engine::Json_Array);
}

// Control bytes 0x01 and 0x1f are skipped like whitespace before the value. Parsing stops after
// the first complete value, and a true has valueInt 1.
TEST(JsonTest, LeadingControlBytesSkippedAndTrailingTextIgnored)
{
    auto root = parse("\x01\x1f \n{\"a\": true} trailing garbage ]");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type, engine::Json_Object);
    ASSERT_EQ(root->size, 1);
    EXPECT_EQ(root->child->type, engine::Json_True);
    EXPECT_EQ(root->child->valueInt, 1);
}

TEST(JsonTest, Scalars)
{
    struct Case
    {
        const char* text;
        int type;
    } cases[] = {{"null", engine::Json_NULL},  {"false", engine::Json_False},  {"true", engine::Json_True},
                 {"nullx", engine::Json_NULL}, {"\"s\"", engine::Json_String}, {"12", engine::Json_Number}};
    for (const auto& c : cases)
    {
        auto root = parse(c.text);
        ASSERT_NE(root, nullptr) << c.text;
        EXPECT_EQ(root->type, c.type) << c.text;
        EXPECT_EQ(root->next, nullptr);
        EXPECT_EQ(root->child, nullptr);
        EXPECT_EQ(root->name, nullptr);
    }
}

// valueInt truncates toward zero, so 2.5 becomes 2 and -3.9 becomes -3, while valueFloat keeps the
// fraction. item ends null, proving there are exactly three children.
TEST(JsonTest, ArrayOfNumbersTruncatesTowardZero)
{
    auto root = parse("[1, 2.5, -3.9]");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->size, 3);
    const int ints[] = {1, 2, -3};
    const float floats[] = {1.0f, 2.5f, -3.9f};
    Json* item = root->child;
    for (int i = 0; i < 3; ++i, item = item->next)
    {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, engine::Json_Number);
        EXPECT_EQ(item->valueInt, ints[i]);
        EXPECT_FLOAT_EQ(item->valueFloat, floats[i]);
    }
    EXPECT_EQ(item, nullptr);
}

// 3e9 is past INT_MAX and clamps to it. 1e999 overflows a double and still clamps to INT_MAX.
// 1e-999 underflows to 0.
TEST(JsonTest, NumbersOutsideIntRangeAreClamped)
{
    auto root = parse("[3e9, -3e9, 1e999, -1e999, 1e-999]");
    ASSERT_NE(root, nullptr);
    const int expected[] = {INT_MAX, INT_MIN, INT_MAX, INT_MIN, 0};
    Json* item = root->child;
    for (int value : expected)
    {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->valueInt, value);
        item = item->next;
    }
}

TEST(JsonTest, NumbersIgnoreTheProcessLocale)
{
    // The name is copied because a later setlocale call may reuse the buffer it points to.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    auto root = parse("2.5");
    // The locale is restored before any assertion, so a failure does not leave it changed for
    // later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->valueFloat, 2.5f);
}

TEST(JsonTest, EmptyContainers)
{
    for (const char* text : {"{}", "[]", "[ \n ]", "{\t}"})
    {
        auto root = parse(text);
        ASSERT_NE(root, nullptr) << text;
        EXPECT_EQ(root->size, 0);
        EXPECT_EQ(root->child, nullptr);
    }
}

TEST(JsonTest, StringEscapes)
{
    struct Case
    {
        const char* text;
        std::string decoded;
    } cases[] = {
        {R"("a\b\f\n\r\tz")", "a\b\f\n\r\tz"},
        {R"("\"\\\/\q")", "\"\\/q"},
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\u00E9\u0041")", "\xC3\xA9"
                              "A"},
        {R"("\u20ac")", "\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("a\u0000b")", "ab"},
        {R"("a\ude00b")", "ab"},            // lone low surrogate
        {R"("a\ud83db")", "ab"},            // high surrogate without a second escape
        {R"("a\ud83d\u0041b")", "ab"},      // second escape is not a low surrogate: both dropped
        {"\"unterminated", "unterminated"}, // ends at the end of the text
        {R"("")", ""},
    };
    for (const auto& c : cases)
    {
        auto root = parse(c.text);
        ASSERT_NE(root, nullptr) << c.text;
        EXPECT_EQ(root->type, engine::Json_String);
        ASSERT_NE(root->valueString, nullptr);
        EXPECT_EQ(std::string(root->valueString), c.decoded) << c.text;
    }
}

// Duplicate names are all kept, in order, and counted in size. Json_getItem returns the first
// match, and array children have no name.
TEST(JsonTest, ObjectKeepsOrderAndDuplicates)
{
    auto root = parse(R"({"a": 1, "b": [true, null], "a": "second"})");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->size, 3);
    Json* a = root->child;
    Json* b = a->next;
    Json* a2 = b->next;
    EXPECT_STREQ(a->name, "a");
    EXPECT_EQ(a->valueInt, 1);
    EXPECT_STREQ(b->name, "b");
    EXPECT_EQ(b->type, engine::Json_Array);
    EXPECT_EQ(b->size, 2);
    EXPECT_EQ(b->child->name, nullptr);
    EXPECT_EQ(b->child->next->type, engine::Json_NULL);
    EXPECT_STREQ(a2->name, "a");
    EXPECT_STREQ(a2->valueString, "second");
    EXPECT_EQ(a2->next, nullptr);
    EXPECT_EQ(engine::Json_getItem(root.get(), "a"), a);
}

// Matching ignores case but not length, so "ke" finds nothing. A null root gives null.
TEST(JsonTest, GetItemIgnoresCase)
{
    auto root = parse(R"({"Key": "v", "other": 2})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(engine::Json_getItem(root.get(), "key"), root->child);
    EXPECT_EQ(engine::Json_getItem(root.get(), "KEY"), root->child);
    EXPECT_EQ(engine::Json_getItem(root.get(), "ke"), nullptr);
    EXPECT_EQ(engine::Json_getItem(root.get(), "missing"), nullptr);
    EXPECT_EQ(engine::Json_getItem(root.get(), nullptr), nullptr);
    EXPECT_EQ(engine::Json_getItem(nullptr, "key"), nullptr);
}

// In an array, a null name matches the first, unnamed child.
TEST(JsonTest, NullNameMatchesUnnamedChild)
{
    auto root = parse("[5]");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(engine::Json_getItem(root.get(), nullptr), root->child);
    EXPECT_EQ(engine::Json_getItem(root.get(), "x"), nullptr);
}

// The default is used only when the name is missing. A member that is present but not a string
// gives null.
TEST(JsonTest, GetStringDefaultsOnlyWhenAbsent)
{
    auto root = parse(R"({"url": "http://host/a.plist", "version": 3})");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(engine::Json_getString(root.get(), "URL", "def"), "http://host/a.plist");
    EXPECT_STREQ(engine::Json_getString(root.get(), "missing", "def"), "def");
    EXPECT_EQ(engine::Json_getString(root.get(), "version", "def"), nullptr);
}

TEST(JsonTest, ServerReplyShape)
{
    auto root = parse(R"({"results":[{"version":"12","yoyaku":"1","SerifuItem":{"__type":"File","url":"u1"}}]})");
    ASSERT_NE(root, nullptr);
    Json* results = engine::Json_getItem(root.get(), "results");
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->type, engine::Json_Array);
    Json* first = results->child;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(engine::Json_getString(first, "version", nullptr), "12");
    EXPECT_STREQ(engine::Json_getString(engine::Json_getItem(first, "SerifuItem"), "url", nullptr), "u1");
}

TEST(JsonTest, NullTextGivesNull)
{
    EXPECT_EQ(engine::Json_parse(nullptr), nullptr);
}

// Fails the n-th allocation so every error path that frees a partial tree is walked.
int s_allocationsLeft = 0;
// Allocations not yet freed; it must be back to zero after each parse and dispose.
int s_liveAllocations = 0;

// The post-decrement means a budget of 0 fails the first call and a budget of n lets n calls
// succeed. Refused calls are never counted as live.
void* countingMalloc(size_t size)
{
    if (s_allocationsLeft-- <= 0)
        return nullptr;
    ++s_liveAllocations;
    return std::malloc(size);
}

// Freeing null matches no allocation, so it leaves the count alone.
void countingFree(void* pointer)
{
    if (pointer)
        --s_liveAllocations;
    std::free(pointer);
}

// The budget grows from zero until the parse succeeds. Each failed parse must free what it had
// built, and the successful one is disposed before the count is checked. Hooks are reset after
// every try, so later tests use the default allocator.
TEST(JsonTest, AllocationFailureFailsTheParseWithoutLeaks)
{
    const char* text = R"({"a": [1, "two", {"b": null}], "c": "d"})";
    int allocationsNeeded = 0;
    for (int budget = 0; budget < 64; ++budget)
    {
        s_allocationsLeft = budget;
        s_liveAllocations = 0;
        engine::Json_setAllocHooks(countingMalloc, nullptr, countingFree);
        Json* root = engine::Json_parse(text);
        engine::Json_dispose(root);
        engine::Json_setAllocHooks(nullptr, nullptr, nullptr);
        EXPECT_EQ(s_liveAllocations, 0) << budget;
        if (root)
        {
            allocationsNeeded = budget;
            break;
        }
    }
    // More than five allocations shows that several failing points were walked before the parse
    // got through.
    EXPECT_GT(allocationsNeeded, 5);
}

// Only the debug hook is set, and the parser calls it with a file and a positive line. An array
// holding one string takes three calls here. The counters are statics because the lambda must not
// capture anything to convert to a function pointer.
TEST(JsonTest, DebugAllocatorReceivesTheSource)
{
    static int calls = 0;
    static bool sawFile = true;
    calls = 0;
    engine::Json_setAllocHooks(
        nullptr,
        [](size_t size, const char* file, int line) -> void*
        {
            ++calls;
            // Starts true and is ANDed with every call, so a single call without a location fails
            // the check.
            sawFile = sawFile && file && line > 0;
            return std::malloc(size);
        },
        nullptr);
    Json* root = engine::Json_parse("[\"x\"]");
    engine::Json_dispose(root);
    engine::Json_setAllocHooks(nullptr, nullptr, nullptr);
    EXPECT_NE(root, nullptr);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(sawFile);
}

} // namespace
