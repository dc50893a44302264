/*
 * Tests ParticleSystemQuad's vertex output, colour premultiplication, texture coordinates,
 * rendering, pool resizing, description text, and creation from plist files. The quad tests call
 * updateQuadWithParticle directly and inspect getQuads(). The rendering tests run a scene, record
 * the renderer's batch count before the system is added, then compare the count and the read-back
 * pixels after two more frames.
 */
#include "engine/scene/particles/ParticleSystemQuad.h"

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include "../RenderFixture.h"
#include "ParticleTestSupport.h"
#include "support/LogCapture.h"
#include "support/SheetFixtures.h"

#include <vector>

using engine::Color4B;
using engine::Color4F;
using engine::Particle;
using engine::ParticleSystem;
using engine::RefPtr;
using engine::Texture2D;
using engine::Vec2;
using test::ProbeSystem;

namespace
{

class ParticleSystemQuadTest : public test::RenderFixture
{
protected:
    // Writes an 8 x 8 white PNG into the fixture directory and loads it through the director's
    // texture cache.
    Texture2D* white()
    {
        const std::string file =
            test::writeRgbaPng(dir.file("white.png"), 8, 8, [](int, int) { return Color4B(255, 255, 255, 255); });
        return director->getTextureCache()->addImage(file);
    }
    /// One white particle of `size` points that lives long and stays put.
    static RefPtr<ProbeSystem> single(float size)
    {
        auto s = ProbeSystem::make(1);
        s->setLife(100.0f);
        s->setDuration(-1.0f);
        s->setEmissionRate(1000.0f);
        s->setStartSize(size);
        s->setEndSize(-1.0f);
        s->setStartColor(Color4F{1, 1, 1, 1});
        s->setEndColor(Color4F{1, 1, 1, 1});
        s->setPositionType(ParticleSystem::PositionType::GROUPED);
        return s;
    }
};

// A size-10 particle at (100, 50) has a half-size of 5, so its corners span 95 to 105 in x and 45
// to 55 in y. A 90-degree rotation moves each corner one place around the square; for example, bl
// goes from (95, 45) to (95, 55).
TEST_F(ParticleSystemQuadTest, QuadsFollowSizeAndRotation)
{
    struct Case
    {
        float rotation;
        Vec2 bl, br, tl, tr;
    };
    const Case cases[] = {
        {0.0f, {95, 45}, {105, 45}, {95, 55}, {105, 55}},
        {90.0f, {95, 55}, {95, 45}, {105, 55}, {105, 45}},
    };
    for (const Case& c : cases)
    {
        auto s = ProbeSystem::make(1);
        Particle p;
        p.size = 10.0f;
        p.rotation = c.rotation;
        p.color = Color4F{1, 1, 1, 1};
        s->updateQuadWithParticle(&p, Vec2(100, 50));
        const auto& q = s->getQuads()[0];
        const std::pair<const engine::V3F_C4B_T2F*, Vec2> corners[] = {
            {&q.bl, c.bl}, {&q.br, c.br}, {&q.tl, c.tl}, {&q.tr, c.tr}};
        for (const auto& corner : corners)
        {
            EXPECT_NEAR(corner.first->vertices.x, corner.second.x, 1e-3) << c.rotation;
            EXPECT_NEAR(corner.first->vertices.y, corner.second.y, 1e-3) << c.rotation;
            // Quads are flat; every corner has z = 0.
            EXPECT_EQ(corner.first->vertices.z, 0.0f);
        }
    }
}

TEST_F(ParticleSystemQuadTest, ColoursArePremultipliedOnRequest)
{
    struct Case
    {
        bool premultiply;
        Color4B expected;
    };
    const Case cases[] = {{true, Color4B(127, 63, 0, 127)}, {false, Color4B(255, 127, 0, 127)}};
    for (const Case& c : cases)
    {
        auto s = ProbeSystem::make(1);
        s->setOpacityModifyRGB(c.premultiply);
        Particle p;
        p.size = 2.0f;
        p.color = Color4F{1.0f, 0.5f, 0.0f, 0.5f};
        s->updateQuadWithParticle(&p, Vec2(0, 0));
        for (const auto* v : {&s->getQuads()[0].bl, &s->getQuads()[0].br, &s->getQuads()[0].tl, &s->getQuads()[0].tr})
            EXPECT_EQ(v->colors, c.expected) << c.premultiply;
    }
}

// The texture is set while the content scale factor is 2, and the scale is reset before checking.
// Every quad's coordinates must still span the whole texture, from 0 to 1, with v = 1 on the
// bottom edge.
TEST_F(ParticleSystemQuadTest, TextureCoordinatesCoverTheTextureAtAnyScale)
{
    director->setContentScaleFactor(2.0f);
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    const std::vector<uint8_t> pixels(64 * 32 * 4, 255);
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                      Texture2D::PixelFormat::RGBA8888, 64, 32, {64, 32}));
    auto s = ProbeSystem::make(3);
    s->setTexture(texture.get());
    director->setContentScaleFactor(1.0f);
    // setTexture fills all three quads, not only those of live particles.
    for (int i = 0; i < 3; ++i)
    {
        const auto& q = s->getQuads()[i];
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, 0.0f);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, 1.0f);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, 1.0f);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, 1.0f);
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.0f);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.0f);
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, 1.0f);
        EXPECT_FLOAT_EQ(q.tr.texCoords.v, 0.0f);
    }
}

// A single size-10 particle at (20, 30) must add exactly one batch and paint exactly the pixels
// from x 15 to 24 and y 25 to 34 red.
TEST_F(ParticleSystemQuadTest, OneParticleLightsItsBlock)
{
    Texture2D* texture = white();
    ASSERT_NE(texture, nullptr);
    auto s = single(10.0f);
    s->setTexture(texture);
    s->setPosition(20, 30);
    engine::Scene* scene = runScene();
    // This frame, before the system is added, records the baseline batch count.
    frame();
    const int64_t emptyDraws = director->getRenderer()->getDrawnBatches();
    scene->addChild(s.get());
    frame();
    frame();
    ASSERT_EQ(s->getParticleCount(), 1);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), emptyDraws + 1);
    const std::vector<uint8_t> pixels = readPixels();
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const bool inside = x >= 15 && x < 25 && y >= 25 && y < 35;
            // Reads the red channel of the RGBA read-back, laid out row-major with kWidth pixels
            // per row.
            const uint8_t red = pixels[static_cast<size_t>((y * kWidth + x) * 4)];
            ASSERT_EQ(red, inside ? 255 : 0) << x << ", " << y;
        }
    }
}

// Without a texture, a particle still exists but nothing draws. With a zero emission rate, no
// particle appears. In both cases no batch is added and the pixel at (20, 20) stays black.
TEST_F(ParticleSystemQuadTest, NoTextureOrNoParticlesDrawsNothing)
{
    auto bare = single(10.0f);
    bare->setPosition(20, 20);
    auto idle = single(10.0f);
    idle->setTexture(white());
    idle->setEmissionRate(0.0f);
    engine::Scene* scene = runScene();
    frame();
    const int64_t emptyDraws = director->getRenderer()->getDrawnBatches();
    scene->addChild(bare.get());
    scene->addChild(idle.get());
    frame();
    frame();
    EXPECT_EQ(bare->getParticleCount(), 1);
    EXPECT_EQ(idle->getParticleCount(), 0);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), emptyDraws);
    EXPECT_TRUE(near(readPixel(20, 20), Color4B(0, 0, 0, 255)));
}

// Raising the total to 200 grows the pool, clears the live particles, and resets the rate to 200 /
// 10 = 20. Lowering it to 100 keeps the 200-slot pool but caps emission at 100. A total above
// kMaxParticles is refused with an error and changes neither value.
TEST_F(ParticleSystemQuadTest, ChangingTheTotalRestartsEmission)
{
    auto s = ProbeSystem::make(150);
    s->setLife(10.0f);
    s->setDuration(-1.0f);
    s->setEmissionRate(1000.0f);
    s->update(0.05f);
    ASSERT_GT(s->getParticleCount(), 0);

    s->setTotalParticles(200);
    EXPECT_EQ(s->getAllocatedParticles(), 200);
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 20.0f);

    s->setTotalParticles(100);
    EXPECT_EQ(s->getAllocatedParticles(), 200);
    EXPECT_EQ(s->getTotalParticles(), 100);
    s->setEmissionRate(10000.0f);
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 100);

    test::LogCapture log;
    s->setTotalParticles(ParticleSystem::kMaxParticles + 1);
    EXPECT_TRUE(log.contains("ParticleSystemQuad: 10001 particles refused", engine::LogLevel::Error));
    EXPECT_EQ(s->getAllocatedParticles(), 200);
    EXPECT_EQ(s->getTotalParticles(), 100);
}

TEST_F(ParticleSystemQuadTest, DescriptionNamesTagAndTotal)
{
    auto s = ProbeSystem::make(150);
    s->setTag(5);
    EXPECT_EQ(s->getDescription(), "<ParticleSystemQuad | Tag = 5, Total Particles = 150>");
}

// Screens use the result at once: an unreadable file gives an empty system.
TEST_F(ParticleSystemQuadTest, AMissingFileGivesAnEmptySystem)
{
    // An unreadable file does not return null; create gives a system with an empty pool and logs a
    // warning that names the file.
    test::LogCapture log;
    auto* s = engine::ParticleSystemQuad::create("nowhere.plist");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getAllocatedParticles(), 0);
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_TRUE(log.contains("nowhere.plist", engine::LogLevel::Warning));
}

// By contrast with a missing file, a file that reads but holds a refused count of -5 makes create
// return null, with an error naming the count.
TEST_F(ParticleSystemQuadTest, CreateFailsForABrokenFile)
{
    engine::ValueMap d = test::gravityPlist();
    d["maxParticles"] = -5;
    test::writePlist(dir.file("bad.plist"), d);
    test::LogCapture log;
    EXPECT_EQ(engine::ParticleSystemQuad::create("bad.plist"), nullptr);
    EXPECT_TRUE(log.contains("ParticleSystem: -5 particles refused", engine::LogLevel::Error));
}

} // namespace
