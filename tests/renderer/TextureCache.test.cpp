#include "engine/renderer/TextureCache.h"

#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Texture2D.h"

#include "RendererTest.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

using engine::Texture2D;
using engine::TextureCache;

namespace
{

class TextureCacheTest : public test::RendererTest
{
protected:
    void SetUp() override
    {
        test::RendererTest::SetUp();
        m_files = engine::FileUtils::getInstance();
        ASSERT_NE(m_files, nullptr);
        m_savedSearchPaths = m_files->getSearchPaths();
        m_files->setSearchPaths({m_dir.path()});
        m_cache = engine::RefPtr<TextureCache>::adopt(new TextureCache());
    }

    void TearDown() override
    {
        m_cache->waitForQuit();
        m_cache = nullptr;
        m_files->setSearchPaths(m_savedSearchPaths);
        test::RendererTest::TearDown();
    }

    std::string writePng(const std::string& name, int width, int height)
    {
        test::PngSpec spec;
        spec.width = width;
        spec.height = height;
        spec.rows = test::patternRgba(width, height);
        test::writeFile(m_dir.file(name), test::makePng(spec));
        return m_dir.file(name);
    }

    test::TempDir m_dir;
    engine::FileUtils* m_files = nullptr;
    std::vector<std::string> m_savedSearchPaths;
    engine::RefPtr<TextureCache> m_cache;
};

} // namespace

TEST_F(TextureCacheTest, OneTexturePerFullPath)
{
    const std::string full = writePng("a.png", 2, 2);
    Texture2D* byFullPath = m_cache->addImage(full);
    ASSERT_NE(byFullPath, nullptr);
    EXPECT_EQ(m_cache->addImage(full), byFullPath);
    EXPECT_EQ(m_cache->addImage("a.png"), byFullPath);
    EXPECT_EQ(m_cache->getTextureCount(), 1u);
    EXPECT_EQ(byFullPath->getReferenceCount(), 1u);
    EXPECT_EQ(m_cache->getTextureForKey("a.png"), byFullPath);
    EXPECT_EQ(m_cache->getTextureForKey(full), byFullPath);
    EXPECT_EQ(m_cache->getTextureFilePath(byFullPath), full);
    EXPECT_EQ(m_cache->getTextureFilePath(nullptr), "");
    EXPECT_EQ(m_cache->getDescription(), "<TextureCache | Number of textures = 1>");

    m_cache->removeTextureForKey("a.png");
    EXPECT_EQ(m_cache->getTextureForKey(full), nullptr);
    m_cache->removeTextureForKey("a.png");
    EXPECT_EQ(m_cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, FilesThatCannotBecomeTexturesCacheNothing)
{
    test::writeFile(m_dir.file("broken.png"), {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6});
    test::LogCapture log;
    EXPECT_EQ(m_cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(m_cache->addImage("broken.png"), nullptr);

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    writePng("wide.png", maxSize + 1, 1);
    EXPECT_EQ(m_cache->addImage("wide.png"), nullptr);
    EXPECT_EQ(m_cache->getTextureCount(), 0u);
    // One line for each, naming the file and why.
    EXPECT_EQ(log.problems().size(), 3u);
    EXPECT_TRUE(log.contains("'missing.png': no such file", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("broken.png': not a readable image", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("wide.png': the " + std::to_string(maxSize + 1) + " x 1 image can't become a texture",
                             engine::LogLevel::Warning));
}

TEST_F(TextureCacheTest, DecodedImagesAreCachedUnderTheKeyGiven)
{
    std::vector<uint8_t> white(16, 0xFF);
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    ASSERT_TRUE(image->initWithRawData(white.data(), 16, 2, 2, 8));
    Texture2D* texture = m_cache->addImage(image.get(), "/engine_2x2_white_image");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(m_cache->addImage(nullptr, "/engine_2x2_white_image"), texture);
    EXPECT_EQ(m_cache->getTextureForKey("/engine_2x2_white_image"), texture);

    auto empty = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    EXPECT_EQ(m_cache->addImage(empty.get(), "empty"), nullptr);
    EXPECT_EQ(m_cache->getTextureForKey("empty"), nullptr);
}

TEST_F(TextureCacheTest, RemovedTexturesLiveOnWhileRetained)
{
    Texture2D* texture = m_cache->addImage(writePng("keep.png", 1, 1));
    ASSERT_NE(texture, nullptr);
    engine::RefPtr<Texture2D> held(texture);
    m_cache->removeAllTextures();
    EXPECT_EQ(m_cache->getTextureCount(), 0u);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    EXPECT_NE(held->getName(), 0u);
}

TEST_F(TextureCacheTest, DebugReport)
{
    EXPECT_EQ(m_cache->dumpDebugInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
    const std::string full = writePng("big.png", 64, 64);
    Texture2D* texture = m_cache->addImage(full);
    ASSERT_NE(texture, nullptr);
    const std::string expected =
        "\"" + full + "\" rc=1 id=" + std::to_string(texture->getName()) +
        " 64 x 64 @ 32 bpp => 16 KB\nTextureCache dumpDebugInfo: 1 textures, for 16 KB (0.02 MB)\n";
    EXPECT_EQ(m_cache->dumpDebugInfo(), expected);
}

TEST_F(TextureCacheTest, NinePatchNamesAreRecognisedOnlyWithAStem)
{
    Texture2D* ninePatch = m_cache->addImage(writePng("btn.9.png", 3, 3));
    ASSERT_NE(ninePatch, nullptr);
    EXPECT_TRUE(ninePatch->isContain9PatchInfo());

    Texture2D* plain = m_cache->addImage(writePng("plain.png", 3, 3));
    ASSERT_NE(plain, nullptr);
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    m_cache->parseNinePatchImage(image.get(), plain, ".9.png");
    EXPECT_FALSE(plain->isContain9PatchInfo());
}
