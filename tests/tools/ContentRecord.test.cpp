/*
 * Checks ContentRecord::wrap, which puts a single JSON object into a results array. Each string
 * value of a "url" key that has no scheme gets the base URL in front, joined by exactly one slash.
 * Non-string values, other schemes, empty strings, values that merely equal "url" and escaped keys
 * stay as written, spacing included.
 */
#include "tools/content-server/ContentRecord.h"

#include <gtest/gtest.h>

namespace
{

const std::string kBase = "https://127.0.0.1:4443";

TEST(ContentRecordTest, OnlySchemelessUrlStringsChange)
{
    struct Case
    {
        const char* record;
        const char* wrapped;
    };
    const Case cases[] = {
        {R"({"url":"a.png"})", R"({"results":[{"url":"https://127.0.0.1:4443/a.png"}]})"},
        {R"({"url" : "/files/a.png"} )", R"({"results":[{"url" : "https://127.0.0.1:4443/files/a.png"}]})"},
        {R"({"url":"ftp://x/a"})", R"({"results":[{"url":"ftp://x/a"}]})"},
        {R"({"url":""})", R"({"results":[{"url":""}]})"},
        {R"({"name":"url","x":{"url":"b"}})", R"({"results":[{"name":"url","x":{"url":"https://127.0.0.1:4443/b"}}]})"},
        {R"({"url":[ "c" ],"d":"e"})", R"({"results":[{"url":[ "c" ],"d":"e"}]})"},
        {R"({"k\"url":"f","u":"url"})", R"({"results":[{"k\"url":"f","u":"url"}]})"},
    };
    for (const Case& c : cases)
    {
        std::string out;
        std::string error;
        ASSERT_TRUE(tools::ContentRecord::wrap(c.record, kBase, &out, &error)) << c.record;
        EXPECT_EQ(out, c.wrapped);
    }
}

TEST(ContentRecordTest, AnythingButAnObjectIsRefused)
{
    // Empty text, non-object values, a cut-off object and trailing text after the object must each
    // fail with an error message.
    for (const char* record : {"", "[1]", "\"text\"", "{\"url\":", "{} trailing"})
    {
        std::string out;
        std::string error;
        EXPECT_FALSE(tools::ContentRecord::wrap(record, kBase, &out, &error)) << record;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
