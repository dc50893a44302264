/*
 * Tests the services settings reader against its own source files and against bad input. The first
 * test reads the schema and the shipped default from the source tree. It checks that every key the
 * reader declares appears in both, with a matching type in the schema, then loads the default and
 * spot-checks values. The second test shows that unknown keys and wrongly typed values are dropped
 * with warnings naming the key, never the value, and that a failed read leaves the settings empty.
 */
#include "app/ServicesSettings.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace
{

// Reads a file from the test source tree's app folder in binary mode. A missing file gives an
// empty string, which the caller's ASSERT_FALSE(empty) catches.
std::string sourceFile(const std::string& name)
{
    std::ifstream file(std::string(ENGINE_TEST_SOURCE_DIR) + "/app/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// The reader, its schema and the shipped default name the same keys.
TEST(ServicesSettings, ReaderSchemaAndShippedDefaultAgree)
{
    const std::string schema = sourceFile("ServicesSettings.schema.json");
    const std::string shipped = sourceFile("services.default.json");
    ASSERT_FALSE(schema.empty());
    ASSERT_FALSE(shipped.empty());
    for (const ServicesSettings::Key& key : ServicesSettings::keys())
    {
        const std::string quoted = std::string("\"") + key.name + "\"";
        // Any type other than STRING or BOOLEAN is checked as "number".
        const char* type = key.type == ServicesSettings::Type::STRING    ? "string"
                           : key.type == ServicesSettings::Type::BOOLEAN ? "boolean"
                                                                         : "number";
        // The schema must contain the exact text "name": {"type": "kind", so its spacing matters
        // to this check.
        EXPECT_NE(schema.find(quoted + ": {\"type\": \"" + type), std::string::npos) << key.name;
        EXPECT_NE(shipped.find(quoted + ":"), std::string::npos) << key.name;
    }
    test::LogCapture log;
    ServicesSettings settings;
    ASSERT_TRUE(settings.loadText(shipped, "services.default.json"));
    // Loading the shipped default must log no problems at all.
    EXPECT_TRUE(log.problems().empty());
    EXPECT_EQ(settings.getString("backendApplicationId"), "Kq7wVb2nTz5xLr9pHd3mYc6sJf8gWe1aNu4vPk0Q");
    EXPECT_EQ(settings.getString("videoRewardKey"), "default");
    EXPECT_TRUE(settings.getBool("videoReady"));
    EXPECT_EQ(settings.getNumber("contentSyncDeadlineSeconds", 0.0), 60.0);
}

TEST(ServicesSettings, BadEntriesAreReportedByKeyNeverByValue)
{
    test::LogCapture log;
    ServicesSettings settings;
    ASSERT_TRUE(settings.loadText(
        R"({"backendClientKey": "topsecret1", "bogusKey": "topsecret2", "videoReady": "topsecret3"})", "test.json"));
    EXPECT_EQ(settings.getString("backendClientKey"), "topsecret1");
    EXPECT_FALSE(settings.has("bogusKey"));
    // A wrongly typed value is not kept, so getBool gives false here.
    EXPECT_FALSE(settings.getBool("videoReady"));
    EXPECT_TRUE(log.contains("unknown key 'bogusKey' in test.json", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("key 'videoReady' in test.json has the wrong type", engine::LogLevel::Warning));
    // No log line may contain any of the values given, including the rejected ones.
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find("topsecret"), std::string::npos) << line.text;

    EXPECT_FALSE(settings.loadText("[1, 2]", "array.json"));
    EXPECT_FALSE(settings.loadText("{not json", "broken.json"));
    // backendClientKey was held before the two failed loads, so a failed read clears what an
    // earlier read stored.
    EXPECT_FALSE(settings.has("backendClientKey")) << "a failed read empties the settings";
    EXPECT_FALSE(settings.loadFile("/nonexistent/services.json"));
    EXPECT_TRUE(log.contains("cannot be read", engine::LogLevel::Warning));
}
