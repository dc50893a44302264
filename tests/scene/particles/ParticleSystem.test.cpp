/*
 * Tests how particle systems are built from plist dictionaries through ProbeSystem::load. Each
 * test starts from test::gravityPlist(), overrides a few keys, loads, and then checks the getters
 * and any log lines captured while loading. The tests cover gravity and radius emitter keys,
 * pool-size limits, texture names resolved against a directory, base64 textures wrapped in gzip or
 * zlib, and how the blend function follows the texture. The fixture's temporary directory serves
 * as the search path, so PNG files written with png() can be found by relative name.
 */
#include "engine/scene/particles/ParticleSystem.h"

#include "engine/core/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include "../RenderFixture.h"
#include "ParticleTestSupport.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/SheetFixtures.h"

#include <filesystem>

using engine::BlendFunc;
using engine::ParticleSystem;
using engine::RefPtr;
using engine::Texture2D;
using engine::Value;
using engine::ValueMap;
using test::ProbeSystem;

namespace
{

// Adds two texture sources to the render fixture: real PNG files on disk, and embedded image text
// in the form the textureImageData key takes.
class ParticleLoaderTest : public test::RenderFixture
{
protected:
    /// A solid white PNG of the given size at `name` under the search path.
    std::string png(const std::string& name, int width, int height)
    {
        // Nested names such as "fx/fire.png" need their directories to exist before the PNG can be
        // written.
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        return test::writeRgbaPng(dir.file(name), width, height,
                                  [](int, int) { return engine::Color4B(255, 255, 255, 255); });
    }
    /// base64 text of a `width` x `height` PNG inside the given envelope.
    static std::string embedded(int width, int height, bool gzip)
    {
        test::PngSpec spec;
        spec.width = width;
        spec.height = height;
        // Each pixel takes four bytes, all 0xff, so the image is opaque white; a 3 x 2 image gives
        // 3 * 2 * 4 = 24 bytes.
        spec.rows.assign(static_cast<size_t>(height * width * 4), 0xff);
        const test::Bytes image = test::makePng(spec);
        // The gzip flag picks the envelope, so one helper can exercise both inflate paths, and the
        // result is base64 encoded as the loader expects.
        const test::Bytes wrapped = gzip ? test::gzipWrap(image) : test::zlibWrap(image);
        return engine::base64Encode(wrapped.data(), wrapped.size());
    }
};

// Sets every float key that gravity mode reads, plus the name, blend and rotation keys, and checks
// that each one reaches its getter.
TEST_F(ParticleLoaderTest, GravityModeReadsEveryKey)
{
    ValueMap d = test::gravityPlist();
    // Each key gets a distinct value, so a key read into the wrong field shows up as a mismatch.
    const std::pair<const char*, float> floats[] = {
        {"angle", 90.0f},
        {"angleVariance", 10.0f},
        {"duration", 3.5f},
        {"startColorRed", 0.1f},
        {"startColorGreen", 0.2f},
        {"startColorBlue", 0.3f},
        {"startColorAlpha", 0.4f},
        {"startColorVarianceRed", 0.01f},
        {"startColorVarianceGreen", 0.02f},
        {"startColorVarianceBlue", 0.03f},
        {"startColorVarianceAlpha", 0.04f},
        {"finishColorRed", 0.5f},
        {"finishColorGreen", 0.6f},
        {"finishColorBlue", 0.7f},
        {"finishColorAlpha", 0.8f},
        {"finishColorVarianceRed", 0.05f},
        {"finishColorVarianceGreen", 0.06f},
        {"finishColorVarianceBlue", 0.07f},
        {"finishColorVarianceAlpha", 0.08f},
        {"startParticleSize", 12.0f},
        {"startParticleSizeVariance", 2.0f},
        {"finishParticleSize", 6.0f},
        {"finishParticleSizeVariance", 1.0f},
        {"sourcePositionx", 10.0f},
        {"sourcePositiony", 20.0f},
        {"sourcePositionVariancex", 3.0f},
        {"sourcePositionVariancey", 4.0f},
        {"rotationStart", 15.0f},
        {"rotationStartVariance", 5.0f},
        {"rotationEnd", 45.0f},
        {"rotationEndVariance", 6.0f},
        {"gravityx", -7.0f},
        {"gravityy", -8.0f},
        {"speed", 30.0f},
        {"speedVariance", 9.0f},
        {"radialAcceleration", 11.0f},
        {"radialAccelVariance", 1.5f},
        {"tangentialAcceleration", 13.0f},
        {"tangentialAccelVariance", 2.5f},
        {"particleLifespan", 2.0f},
        {"particleLifespanVariance", 0.5f},
    };
    for (const auto& entry : floats)
        d[entry.first] = entry.second;
    d["configName"] = "sparks";
    // With a destination of 1, this source value is expected to compare equal to
    // BlendFunc::ADDITIVE, which is also what makes isBlendAdditive() true.
    d["blendFuncSource"] = 770;
    d["blendFuncDestination"] = 1;
    d["rotationIsDir"] = true;

    auto s = ProbeSystem::load(d);
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(s->getTotalParticles(), 100);
    EXPECT_EQ(s->getAllocatedParticles(), 100);
    EXPECT_EQ(s->getConfigName(), "sparks");
    EXPECT_EQ(s->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_FLOAT_EQ(s->getAngle(), 90.0f);
    EXPECT_FLOAT_EQ(s->getAngleVar(), 10.0f);
    EXPECT_FLOAT_EQ(s->getDuration(), 3.5f);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_TRUE(s->isBlendAdditive());
    EXPECT_FLOAT_EQ(s->getStartColor().g, 0.2f);
    EXPECT_FLOAT_EQ(s->getStartColor().a, 0.4f);
    EXPECT_FLOAT_EQ(s->getStartColorVar().b, 0.03f);
    EXPECT_FLOAT_EQ(s->getEndColor().r, 0.5f);
    EXPECT_FLOAT_EQ(s->getEndColorVar().a, 0.08f);
    EXPECT_FLOAT_EQ(s->getStartSize(), 12.0f);
    EXPECT_FLOAT_EQ(s->getStartSizeVar(), 2.0f);
    EXPECT_FLOAT_EQ(s->getEndSize(), 6.0f);
    EXPECT_FLOAT_EQ(s->getEndSizeVar(), 1.0f);
    // The source position moves the node; the offset field stays at zero.
    EXPECT_EQ(s->getPosition(), engine::Vec2(10.0f, 20.0f));
    EXPECT_EQ(s->getSourcePosition(), engine::Vec2::ZERO);
    EXPECT_EQ(s->getPosVar(), engine::Vec2(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(s->getStartSpin(), 15.0f);
    EXPECT_FLOAT_EQ(s->getStartSpinVar(), 5.0f);
    EXPECT_FLOAT_EQ(s->getEndSpin(), 45.0f);
    EXPECT_FLOAT_EQ(s->getEndSpinVar(), 6.0f);
    EXPECT_EQ(s->getGravity(), engine::Vec2(-7.0f, -8.0f));
    EXPECT_FLOAT_EQ(s->getSpeed(), 30.0f);
    EXPECT_FLOAT_EQ(s->getSpeedVar(), 9.0f);
    EXPECT_FLOAT_EQ(s->getRadialAccel(), 11.0f);
    EXPECT_FLOAT_EQ(s->getRadialAccelVar(), 1.5f);
    EXPECT_FLOAT_EQ(s->getTangentialAccel(), 13.0f);
    EXPECT_FLOAT_EQ(s->getTangentialAccelVar(), 2.5f);
    EXPECT_TRUE(s->getRotationIsDir());
    EXPECT_FLOAT_EQ(s->getLife(), 2.0f);
    EXPECT_FLOAT_EQ(s->getLifeVar(), 0.5f);
    // The rate is not set here; it matches total particles divided by particleLifespan: 100 / 2.0
    // = 50.
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 50.0f);
    // No yCoordFlipped key was given, so the default of 1 applies.
    EXPECT_EQ(s->getYCoordFlipped(), 1);
    EXPECT_TRUE(s->isActive());
    EXPECT_EQ(s->getPositionType(), ParticleSystem::PositionType::FREE);
    // No texture loads from this dictionary, and the load still succeeds.
    EXPECT_EQ(s->getTexture(), nullptr);
}

// emitterType 1 switches to radius mode. Here maxRadius feeds the start radius and minRadius feeds
// the end radius, and the gravity keys are ignored.
TEST_F(ParticleLoaderTest, RadiusModeReadsItsKeys)
{
    ValueMap d = test::gravityPlist();
    d["emitterType"] = 1;
    d["maxRadius"] = 40.0f;
    d["maxRadiusVariance"] = 5.0f;
    d["minRadius"] = 10.0f;
    d["rotatePerSecond"] = 90.0f;
    d["rotatePerSecondVariance"] = 30.0f;
    d["gravityx"] = 99.0f; // not read in this mode

    auto s = ProbeSystem::load(d);
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(s->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_FLOAT_EQ(s->getStartRadius(), 40.0f);
    EXPECT_FLOAT_EQ(s->getStartRadiusVar(), 5.0f);
    EXPECT_FLOAT_EQ(s->getEndRadius(), 10.0f);
    // A missing minRadiusVariance reads as 0.
    EXPECT_FLOAT_EQ(s->getEndRadiusVar(), 0.0f);
    EXPECT_FLOAT_EQ(s->getRotatePerSecond(), 90.0f);
    EXPECT_FLOAT_EQ(s->getRotatePerSecondVar(), 30.0f);
    // Gravity stays zero even though gravityx is present, which shows that radius mode skips it.
    EXPECT_EQ(s->getGravity(), engine::Vec2::ZERO);

    // Once minRadiusVariance is present, it is read like the other keys.
    d["minRadiusVariance"] = 2.5f;
    EXPECT_FLOAT_EQ(ProbeSystem::load(d)->getEndRadiusVar(), 2.5f);
}

// The same fractional inputs are loaded with and without a config name. blendFuncSource 770.9 ends
// up as 770 in both cases. The radius and rotation keys keep their fractions only when configName
// is empty; with a name they are truncated: 12.7 becomes 12, 3.9 becomes 3, and 45.5 becomes 45.
TEST_F(ParticleLoaderTest, AConfigNameReadsFourKeysWithTheOtherType)
{
    struct Case
    {
        const char* configName;
        uint32_t blendSource;
        float startRadius, endRadius, rotatePerSecond;
    };
    const Case cases[] = {{"", 770, 12.7f, 3.9f, 45.5f}, {"named", 770, 12.0f, 3.0f, 45.0f}};
    for (const Case& c : cases)
    {
        ValueMap d = test::gravityPlist();
        d["configName"] = c.configName;
        d["emitterType"] = 1;
        d["blendFuncSource"] = 770.9f;
        // Written as a double rather than a float literal, to check that a double-valued entry is
        // read the same way.
        d["maxRadius"] = 12.7;
        d["minRadius"] = 3.9f;
        d["rotatePerSecond"] = 45.5f;
        auto s = ProbeSystem::load(d);
        ASSERT_NE(s.get(), nullptr) << c.configName;
        EXPECT_EQ(s->getBlendFunc().src, c.blendSource) << c.configName;
        EXPECT_FLOAT_EQ(s->getStartRadius(), c.startRadius) << c.configName;
        EXPECT_FLOAT_EQ(s->getEndRadius(), c.endRadius) << c.configName;
        EXPECT_FLOAT_EQ(s->getRotatePerSecond(), c.rotatePerSecond) << c.configName;
    }
}

// An absent key gives 1, and each of -1, 0 and 1 is stored exactly as given, with no clamping to
// one sign.
TEST_F(ParticleLoaderTest, YFlipDefaultsToOne)
{
    ValueMap d = test::gravityPlist();
    EXPECT_EQ(ProbeSystem::load(d)->getYCoordFlipped(), 1);
    for (int flip : {-1, 0, 1})
    {
        d["yCoordFlipped"] = flip;
        EXPECT_EQ(ProbeSystem::load(d)->getYCoordFlipped(), flip);
    }
}

// Counts below zero, or above kMaxParticles (10001 is one above it), fail with an error line
// starting "ParticleSystem: ". Zero, kMaxParticles itself, and text that reads as 0 all load.
TEST_F(ParticleLoaderTest, PoolSizeIsCheckedAndCapped)
{
    struct Case
    {
        Value maxParticles;
        bool loads;
    };
    const Case cases[] = {{Value(-1), false},   {Value(10001), false}, {Value(2147483647), false},
                          {Value(0), true},     {Value(0), true},      {Value(ParticleSystem::kMaxParticles), true},
                          {Value("junk"), true}}; // reads as 0
    for (const Case& c : cases)
    {
        ValueMap d = test::gravityPlist();
        d["maxParticles"] = c.maxParticles;
        // A fresh capture in each case, so a case's error check sees only that case's log lines.
        test::LogCapture log;
        auto s = ProbeSystem::load(d);
        EXPECT_EQ(s.get() != nullptr, c.loads) << c.maxParticles.asString();
        EXPECT_EQ(log.contains("ParticleSystem: ", engine::LogLevel::Error), !c.loads);
        if (s)
        {
            // The allocated pool equals the requested count; for "junk" this is asInt(), which is
            // 0.
            EXPECT_EQ(s->getAllocatedParticles(), c.maxParticles.asInt());
            // An empty pool never emits, however long it runs.
            s->update(1.0f);
            s->update(1.0f);
            // Two one-second updates must not push the live count past the pool, which for a zero
            // pool means no particles ever appear.
            EXPECT_LE(s->getParticleCount(), s->getAllocatedParticles());
        }
    }
}

// A type value of 2 is rejected, and the error line names the value.
TEST_F(ParticleLoaderTest, AnUnknownEmitterTypeFails)
{
    ValueMap d = test::gravityPlist();
    d["emitterType"] = 2;
    test::LogCapture log;
    EXPECT_EQ(ProbeSystem::load(d).get(), nullptr);
    EXPECT_TRUE(log.contains("ParticleSystem: unknown emitter type 2", engine::LogLevel::Error));
}

// Three files with widths 2, 4 and 8 show which path was chosen. With a non-empty directory, the
// name's base name is joined to that directory, even when the name's own subpath also exists
// ("particles/fire.png" in "fx/" gives width 2). With an empty directory, the name is used as
// given.
TEST_F(ParticleLoaderTest, TextureNamesResolveAgainstTheDirectory)
{
    png("fx/fire.png", 2, 2);
    png("particles/fire.png", 4, 4);
    png("fire.png", 8, 8);
    struct Case
    {
        const char* name;
        const char* dirname;
        int expectedWidth;
    };
    const Case cases[] = {
        {"particles/fire.png", "fx/", 2},
        {"particles/fire.png", "particles/", 4},
        {"fire.png", "fx/", 2},
        {"particles/fire.png", "", 4},
        {"fire.png", "", 8},
    };
    for (const Case& c : cases)
    {
        ValueMap d = test::gravityPlist();
        d["textureFileName"] = c.name;
        auto s = ProbeSystem::load(d, c.dirname);
        ASSERT_NE(s.get(), nullptr);
        ASSERT_NE(s->getTexture(), nullptr) << c.name << " in " << c.dirname;
        EXPECT_EQ(s->getTexture()->getPixelsWide(), c.expectedWidth) << c.name << " in " << c.dirname;
    }
}

// create() resolves textures against the plist's own folder: effects/boom.plist picks
// effects/fire.png (width 2), while the top-level boom.plist picks fire.png (width 8).
TEST_F(ParticleLoaderTest, FilesResolveTexturesNextToThemselves)
{
    png("effects/fire.png", 2, 2);
    png("fire.png", 8, 8);
    ValueMap d = test::gravityPlist();
    d["textureFileName"] = "fire.png";
    // The effects folder must exist before writePlist can write into it.
    std::filesystem::create_directories(dir.file("effects"));
    test::writePlist(dir.file("effects/boom.plist"), d);
    test::writePlist(dir.file("boom.plist"), d);

    auto* nested = engine::ParticleSystemQuad::create("effects/boom.plist");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getPlistFile(), dir.file("effects/boom.plist"));
    ASSERT_NE(nested->getTexture(), nullptr);
    EXPECT_EQ(nested->getTexture()->getPixelsWide(), 2);

    auto* top = engine::ParticleSystemQuad::create("boom.plist");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->getTexture(), nullptr);
    EXPECT_EQ(top->getTexture()->getPixelsWide(), 8);
}

// When the named file is absent, the image comes from textureImageData. The decoded 3 x 2 texture
// is then registered in the texture cache under the textureFileName key.
TEST_F(ParticleLoaderTest, EmbeddedTexturesDecodeFromGzipOrZlib)
{
    for (bool gzip : {true, false})
    {
        ValueMap d = test::gravityPlist();
        d["textureFileName"] = gzip ? "absent-gzip.png" : "absent-zlib.png"; // no such file: falls back
        d["textureImageData"] = embedded(3, 2, gzip);
        test::LogCapture log;
        auto s = ProbeSystem::load(d);
        ASSERT_NE(s.get(), nullptr);
        ASSERT_NE(s->getTexture(), nullptr);
        EXPECT_EQ(s->getTexture()->getPixelsWide(), 3);
        EXPECT_EQ(s->getTexture()->getPixelsHigh(), 2);
        EXPECT_EQ(director->getTextureCache()->getTextureForKey(gzip ? "absent-gzip.png" : "absent-zlib.png"),
                  s->getTexture());
        // The missing file is expected here, so nothing is reported.
        EXPECT_FALSE(log.contains("", engine::LogLevel::Warning));
    }
}

// Both sources are present; the 5-pixel file is chosen over the 3-pixel embedded image.
TEST_F(ParticleLoaderTest, ALoadableFileWinsOverEmbeddedData)
{
    png("onfile.png", 5, 5);
    ValueMap d = test::gravityPlist();
    d["textureFileName"] = "onfile.png";
    d["textureImageData"] = embedded(3, 2, true);
    auto s = ProbeSystem::load(d);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_EQ(s->getTexture()->getPixelsWide(), 5);
}

// With both texture keys empty, the load succeeds and no texture is set.
TEST_F(ParticleLoaderTest, NoTextureAtAllStillLoads)
{
    ValueMap d = test::gravityPlist();
    d["textureFileName"] = "";
    d["textureImageData"] = "";
    auto s = ProbeSystem::load(d);
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
}

// Each corrupt input must fail the whole load, and each logs an error naming the stage that
// failed.
TEST_F(ParticleLoaderTest, CorruptEmbeddedTexturesFailTheLoad)
{
    // A valid gzip envelope around bytes that are not an image, so the failure happens after
    // inflating.
    const test::Bytes notAnImage = test::gzipWrap(test::Bytes(64, 0x42));
    const test::Bytes notCompressed(64, 0x42);
    struct Case
    {
        std::string data;
        const char* message;
    };
    // The truncated case cuts the text at 40 characters, a multiple of four, so it still decodes
    // as base64 (to 30 bytes) and fails only when inflated.
    const Case cases[] = {
        {"!!!!", "is not base64"},
        {engine::base64Encode(notCompressed.data(), notCompressed.size()), "does not inflate"},
        {engine::base64Encode(notAnImage.data(), notAnImage.size()), "is not an image"},
        {embedded(2, 2, true).substr(0, 40), "does not inflate"}, // truncated stream
    };
    for (const Case& c : cases)
    {
        ValueMap d = test::gravityPlist();
        d["textureImageData"] = c.data;
        test::LogCapture log;
        EXPECT_EQ(ProbeSystem::load(d).get(), nullptr) << c.message;
        EXPECT_TRUE(log.contains(c.message, engine::LogLevel::Error)) << c.message;
    }
}

// The texture decides the default blend function and opacity-modify-RGB: premultiplied alpha gives
// ALPHA_PREMULTIPLIED with the flag set, and straight alpha gives ALPHA_NON_PREMULTIPLIED with the
// flag cleared.
TEST_F(ParticleLoaderTest, BlendFunctionFollowsTheTexture)
{
    // Textures loaded from PNG files are premultiplied.
    png("dot.png", 2, 2);
    ValueMap d = test::gravityPlist();
    d["textureFileName"] = "dot.png";
    auto premultiplied = ProbeSystem::load(d);
    ASSERT_NE(premultiplied->getTexture(), nullptr);
    ASSERT_TRUE(premultiplied->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(premultiplied->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(premultiplied->isOpacityModifyRGB());

    auto straight = RefPtr<Texture2D>::adopt(new Texture2D());
    const std::vector<uint8_t> pixels(16, 255);
    // 16 bytes is a 2 x 2 RGBA image. Textures built from raw data like this report straight
    // alpha.
    ASSERT_TRUE(straight->initWithData(pixels.data(), 16, Texture2D::PixelFormat::RGBA8888, 2, 2, {2, 2}));
    auto s = ProbeSystem::make(4);
    s->setTexture(straight.get());
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(s->isOpacityModifyRGB());
    // The same texture again leaves a changed blend function alone.
    s->setBlendFunc(BlendFunc::ADDITIVE);
    s->setTexture(straight.get());
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ADDITIVE);
    // Turning additive off returns to the non-premultiplied function, because the current texture
    // has straight alpha.
    s->setBlendAdditive(false);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // With no texture, the system starts non-additive, and turning additive off falls back to
    // ALPHA_PREMULTIPLIED.
    auto bare = ProbeSystem::make(4);
    EXPECT_FALSE(bare->isBlendAdditive());
    bare->setBlendAdditive(true);
    EXPECT_TRUE(bare->isBlendAdditive());
    bare->setBlendAdditive(false);
    EXPECT_EQ(bare->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
}

} // namespace
