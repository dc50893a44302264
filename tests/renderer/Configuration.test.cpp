/*
 * Tests the Configuration singleton. A fresh instance holds only the four engine keys, and its GPU
 * limits read as zero or false. gatherGPUInfo then fills the gl.* keys from live driver queries.
 * gatherExtensionInfo can be given any extension text to drive the supports* flags. Each test
 * starts and ends by destroying the instance, so every test sees a newly built one.
 */
#include "engine/renderer/Configuration.h"

#include "support/GlTest.h"

#include <GLES2/gl2.h>

#include <string>

namespace
{

class ConfigurationTest : public test::GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // The base GL setup runs first. Then any instance left by an earlier test is dropped, so
        // keys added by a probe or by gatherExtensionInfo cannot carry over.
        engine::Configuration::destroyInstance();
    }
    // Destroying here also keeps this suite's probe results away from suites that run later in the
    // same process.
    void TearDown() override { engine::Configuration::destroyInstance(); }

    static engine::Configuration* conf() { return engine::Configuration::getInstance(); }
};

// These are the only keys a fresh instance holds. They are checked in getInfo before the probe and
// again after it, to show the probe keeps them.
const char* const kEngineKeys[] = {"engine.version", "engine.compiled_with_profiler",
                                   "engine.compiled_with_gl_state_cache", "engine.build_type"};

TEST_F(ConfigurationTest, BeforeTheProbeOnlyTheEngineKeysAreSet)
{
    EXPECT_EQ(conf()->getValue("engine.version").asString(), "engine 1.0");
    EXPECT_FALSE(conf()->getValue("engine.compiled_with_profiler").asBool());
    EXPECT_TRUE(conf()->getValue("engine.compiled_with_gl_state_cache").asBool());
    EXPECT_EQ(conf()->getValue("engine.build_type").asString(), "RELEASE");

    const std::string info = conf()->getInfo();
    for (const char* key : kEngineKeys)
        EXPECT_NE(info.find(key), std::string::npos) << key;
    // No "gl." text anywhere in the dump means no GPU key has been stored yet.
    EXPECT_EQ(info.find("gl."), std::string::npos) << info;

    // The GPU answers keep their zero and false values until gatherGPUInfo has run.
    EXPECT_EQ(conf()->getMaxTextureSize(), 0);
    EXPECT_FALSE(conf()->supportsNPOT());
    EXPECT_FALSE(conf()->supportsShareableVAO());
}

TEST_F(ConfigurationTest, MissingKeysGiveTheDefaultAndInsertNothing)
{
    const std::string before = conf()->getInfo();
    EXPECT_EQ(conf()->getValue("engine.fps", engine::Value(60)).asInt(), 60);
    EXPECT_TRUE(conf()->getValue("engine.display_fps").isNull());
    // An identical dump shows that a lookup of a missing key, with or without a default, adds
    // nothing to the table.
    EXPECT_EQ(conf()->getInfo(), before);
}

TEST_F(ConfigurationTest, ProbeRecordsTheDriver)
{
    conf()->gatherGPUInfo();

    // The expected strings come from the same glGetString queries, so the test holds on whichever
    // driver runs it.
    EXPECT_EQ(conf()->getValue("gl.vendor").asString(), reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    EXPECT_EQ(conf()->getValue("gl.renderer").asString(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(conf()->getValue("gl.version").asString(), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_EQ(conf()->getMaxTextureSize(), maxSize);
    EXPECT_EQ(conf()->getValue("gl.max_texture_size").asInt(), maxSize);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    EXPECT_EQ(conf()->getValue("gl.max_texture_units").asInt(), units);
    // Only presence is checked, because the sample limit differs between drivers.
    EXPECT_FALSE(conf()->getValue("gl.max_samples_allowed").isNull());
    // The probe must leave no GL error pending for later code to trip over.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // What Mesa offers: vertex-array objects, none of the mobile formats.
    EXPECT_TRUE(conf()->supportsShareableVAO());
    EXPECT_TRUE(conf()->getValue("gl.supports_vertex_array_object").asBool());
    EXPECT_TRUE(conf()->supportsNPOT());
    EXPECT_TRUE(conf()->getValue("gl.supports_NPOT").asBool());
    EXPECT_FALSE(conf()->supportsPVRTC());
    EXPECT_FALSE(conf()->supportsATITC());
    EXPECT_FALSE(conf()->supportsBGRA8888());
    EXPECT_FALSE(conf()->getValue("gl.supports_PVRTC").asBool());
    EXPECT_FALSE(conf()->getValue("gl.supports_ATITC").asBool());
    EXPECT_FALSE(conf()->getValue("gl.supports_BGRA8888").asBool());
    // These flags depend on the driver, so only their presence is required.
    for (const char* key : {"gl.supports_ETC1", "gl.supports_S3TC", "gl.supports_discard_framebuffer"})
        EXPECT_FALSE(conf()->getValue(key).isNull()) << key;
    for (const char* key : kEngineKeys)
        EXPECT_FALSE(conf()->getValue(key).isNull()) << key;
}

TEST_F(ConfigurationTest, ExtensionFlagsAreSubstringMatches)
{
    // The flags come from whether a name appears inside this space-separated text, not from
    // comparing whole tokens.
    conf()->gatherExtensionInfo("GL_EXT_texture_compression_s3tc GL_OES_vertex_array_object "
                                "GL_OES_compressed_ETC1_RGB8_texture GL_IMG_texture_format_BGRA888");
    EXPECT_TRUE(conf()->supportsShareableVAO());
    EXPECT_TRUE(conf()->getValue("gl.supports_S3TC").asBool());
    EXPECT_TRUE(conf()->getValue("gl.supports_ETC1").asBool());
    EXPECT_TRUE(conf()->supportsBGRA8888());
    // Compressed formats the engine decodes itself answer false whatever the driver says.
    EXPECT_FALSE(conf()->supportsS3TC());
    EXPECT_FALSE(conf()->supportsETC());
    EXPECT_FALSE(conf()->supportsPVRTC());
}

TEST_F(ConfigurationTest, NoExtensionTextLeavesEveryExtensionFlagFalse)
{
    conf()->gatherGPUInfo();
    // Null extension text clears every extension-derived flag. NPOT still reads true, so it is set
    // by the probe and not taken from the extension text.
    conf()->gatherExtensionInfo(nullptr);
    EXPECT_FALSE(conf()->supportsShareableVAO());
    EXPECT_FALSE(conf()->getValue("gl.supports_vertex_array_object").asBool());
    EXPECT_TRUE(conf()->supportsNPOT());
}

TEST_F(ConfigurationTest, LightCountsInShadersAreOne)
{
    // Each light kind is limited to one per shader. The program cache's light macros use these
    // same counts.
    EXPECT_EQ(conf()->getMaxSupportDirLightInShader(), 1);
    EXPECT_EQ(conf()->getMaxSupportPointLightInShader(), 1);
    EXPECT_EQ(conf()->getMaxSupportSpotLightInShader(), 1);
}

} // namespace
