/*
 * Tests the texture cache on one thread, covering several behaviours: loading by full path or by
 * bare name, refusing files it can't use, caching decoded images under a given key, removal, the
 * debug report, nine-patch names and prefetching. The fixture points the file-utilities
 * singleton's search paths at a temporary directory, so a bare name like "a.png" resolves to a
 * file written there. The old search paths are restored in TearDown. Prefetch tests check their
 * textures against those from a second cache that never prefetched.
 */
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

#include <cstdio>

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
        // The search paths belong to a process-wide singleton, so they are saved here and put back
        // in TearDown; otherwise later tests would keep looking in a deleted directory.
        m_files = engine::FileUtils::getInstance();
        ASSERT_NE(m_files, nullptr);
        m_savedSearchPaths = m_files->getSearchPaths();
        m_files->setSearchPaths({m_dir.path()});
        m_cache = engine::RefPtr<TextureCache>::adopt(new TextureCache());
    }

    void TearDown() override
    {
        // The cache is stopped and released before the search paths are restored and before the
        // renderer fixture tears down.
        m_cache->waitForQuit();
        m_cache = nullptr;
        m_files->setSearchPaths(m_savedSearchPaths);
        test::RendererTest::TearDown();
    }

    // Returns the full path, so a test can ask for the same file by full path or by bare name.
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
    // A full path and the bare name resolved through the search path both map to this one texture,
    // held once by the cache (reference count 1).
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

    // Removing by the bare name also clears the full-path key, and removing an absent key again
    // changes nothing.
    m_cache->removeTextureForKey("a.png");
    EXPECT_EQ(m_cache->getTextureForKey(full), nullptr);
    m_cache->removeTextureForKey("a.png");
    EXPECT_EQ(m_cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, FilesThatCannotBecomeTexturesCacheNothing)
{
    // A file with a PNG name that the decoder refuses.
    test::writeFile(m_dir.file("broken.png"), {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6});
    test::LogCapture log;
    EXPECT_EQ(m_cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(m_cache->addImage("broken.png"), nullptr);

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // One pixel wider than the GL limit, so if the limit were 4096 the image would be 4097 x 1; it
    // decodes but can't be uploaded.
    writePng("wide.png", maxSize + 1, 1);
    EXPECT_EQ(m_cache->addImage("wide.png"), nullptr);
    EXPECT_EQ(m_cache->getTextureCount(), 0u);
    // One line for each, naming the file and why; the texture adds its own reason for the wide one.
    EXPECT_EQ(log.problems().size(), 4u);
    EXPECT_TRUE(log.contains("Texture2D: image of " + std::to_string(maxSize + 1) + " x 1 is larger than",
                             engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("'missing.png': no such file", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("broken.png': not a readable image", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("wide.png': the " + std::to_string(maxSize + 1) + " x 1 image can't become a texture",
                             engine::LogLevel::Warning));
}

TEST_F(TextureCacheTest, DecodedImagesAreCachedUnderTheKeyGiven)
{
    std::vector<uint8_t> white(16, 0xFF);
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    // 16 bytes are 2 x 2 pixels at 4 bytes each, with 8 bits per component.
    ASSERT_TRUE(image->initWithRawData(white.data(), 16, 2, 2, 8));
    Texture2D* texture = m_cache->addImage(image.get(), "/engine_2x2_white_image");
    ASSERT_NE(texture, nullptr);
    // The key is looked up before the image is used, so a null image under a cached key still
    // returns the cached texture.
    EXPECT_EQ(m_cache->addImage(nullptr, "/engine_2x2_white_image"), texture);
    EXPECT_EQ(m_cache->getTextureForKey("/engine_2x2_white_image"), texture);

    auto empty = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    // An image with no pixels yields null and leaves nothing under its key.
    EXPECT_EQ(m_cache->addImage(empty.get(), "empty"), nullptr);
    EXPECT_EQ(m_cache->getTextureForKey("empty"), nullptr);
}

TEST_F(TextureCacheTest, RemovedTexturesLiveOnWhileRetained)
{
    Texture2D* texture = m_cache->addImage(writePng("keep.png", 1, 1));
    ASSERT_NE(texture, nullptr);
    // The held pointer adds its own reference, so after the cache lets go the count is 1 and the
    // GL name is still live.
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
    // 64 x 64 pixels x 32 bits / 8 = 16384 bytes = 16 KB, and 16 / 1024 = 0.0156, printed as 0.02
    // MB.
    const std::string expected =
        "\"" + full + "\" rc=1 id=" + std::to_string(texture->getName()) +
        " 64 x 64 @ 32 bpp => 16 KB\nTextureCache dumpDebugInfo: 1 textures, for 16 KB (0.02 MB)\n";
    EXPECT_EQ(m_cache->dumpDebugInfo(), expected);
}

TEST_F(TextureCacheTest, NinePatchNamesAreRecognisedOnlyWithAStem)
{
    // The ".9.png" ending after a stem ("btn") marks the texture as nine-patch.
    Texture2D* ninePatch = m_cache->addImage(writePng("btn.9.png", 3, 3));
    ASSERT_NE(ninePatch, nullptr);
    EXPECT_TRUE(ninePatch->isContain9PatchInfo());

    Texture2D* plain = m_cache->addImage(writePng("plain.png", 3, 3));
    ASSERT_NE(plain, nullptr);
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    // A key that is only ".9.png", with nothing before it, is not recognised.
    m_cache->parseNinePatchImage(image.get(), plain, ".9.png");
    EXPECT_FALSE(plain->isContain9PatchInfo());
}

namespace
{

// The texture's pixels, read back through a frame buffer.
std::vector<uint8_t> texturePixels(Texture2D* texture)
{
    const int width = texture->getPixelsWide();
    const int height = texture->getPixelsHigh();
    GLint previous = 0;
    // The previous binding is saved and restored so the read-back leaves later drawing on whatever
    // frame buffer was bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    // Four bytes per RGBA pixel; a 5 x 3 texture gives 60 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &frameBuffer);
    return pixels;
}

} // namespace

TEST_F(TextureCacheTest, PrefetchedFilesMakeTheSameTextures)
{
    writePng("a.png", 5, 3);
    writePng("b.png", 2, 2);
    test::writeFile(m_dir.file("broken.png"), {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6});
    // The broken file is counted because it is held until addImage reports on it, so a, b and
    // broken make 3.
    m_cache->prefetchImages({"a.png", "b.png", "broken.png", "missing.png", "a.png"});
    // Each file once; nothing for a missing one.
    EXPECT_EQ(m_cache->getPrefetchedCount(), 3u);
    // Prefetching creates no textures; they are made only when addImage asks.
    EXPECT_EQ(m_cache->getTextureCount(), 0u);

    Texture2D* prefetched = m_cache->addImage("a.png");
    ASSERT_NE(prefetched, nullptr);
    // Taking a prefetched file consumes its entry: 3 becomes 2.
    EXPECT_EQ(m_cache->getPrefetchedCount(), 2u);
    auto plain = engine::RefPtr<TextureCache>::adopt(new TextureCache());
    Texture2D* loaded = plain->addImage("a.png");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(prefetched->getPixelsWide(), 5);
    EXPECT_EQ(prefetched->getPixelsHigh(), 3);
    EXPECT_EQ(prefetched->getPixelFormat(), loaded->getPixelFormat());
    EXPECT_EQ(prefetched->hasPremultipliedAlpha(), loaded->hasPremultipliedAlpha());
    EXPECT_EQ(texturePixels(prefetched), texturePixels(loaded));
    plain->waitForQuit();

    // A file that does not decode is reported once, by addImage, as without prefetching.
    test::LogCapture log;
    EXPECT_EQ(m_cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(log.problems().size(), 1u);
    EXPECT_TRUE(log.contains("broken.png': not a readable image", engine::LogLevel::Warning));
    // Only b is left.
    EXPECT_EQ(m_cache->getPrefetchedCount(), 1u);

    // Cached files are not decoded again.
    m_cache->prefetchImages({"a.png"});
    // a is already a texture, so asking to prefetch it again adds nothing and b stays the one
    // entry.
    EXPECT_EQ(m_cache->getPrefetchedCount(), 1u);
}

TEST_F(TextureCacheTest, APrefetchedFileReplacedAfterItsReadIsLoadedAfresh)
{
    writePng("a.png", 5, 3);
    writePng("b.png", 4, 4);
    m_cache->prefetchImages({"a.png", "b.png"});
    // Both reads finish before the file is replaced, so the prefetched pixels are those of the old
    // 5 x 3 image.
    m_cache->waitForPrefetchedImages();

    // As a content install puts a new version in: written beside, then renamed over.
    writePng("a.new.png", 2, 6);
    ASSERT_EQ(std::rename(m_dir.file("a.new.png").c_str(), m_dir.file("a.png").c_str()), 0);
    Texture2D* replaced = m_cache->addImage("a.png");
    ASSERT_NE(replaced, nullptr);
    // 2 x 6 shows the new file was read, not the stale prefetch.
    EXPECT_EQ(replaced->getPixelsWide(), 2);
    EXPECT_EQ(replaced->getPixelsHigh(), 6);
    auto plain = engine::RefPtr<TextureCache>::adopt(new TextureCache());
    EXPECT_EQ(texturePixels(replaced), texturePixels(plain->addImage("a.png")));
    plain->waitForQuit();

    // An unchanged file keeps its decoded pixels.
    Texture2D* kept = m_cache->addImage("b.png");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getPixelsWide(), 4);
    // Taking b empties the prefetch set, so a's stale entry is gone too.
    EXPECT_EQ(m_cache->getPrefetchedCount(), 0u);
}

TEST_F(TextureCacheTest, DroppingNamedPrefetchesKeepsTheOthers)
{
    writePng("a.png", 3, 3);
    writePng("b.png", 4, 4);
    m_cache->prefetchImages({"a.png", "b.png"});
    // Only a is dropped; an unknown name is ignored, leaving b.
    m_cache->dropPrefetchedImages({"a.png", "missing.png"});
    EXPECT_EQ(m_cache->getPrefetchedCount(), 1u);
    // Dropping a name no longer prefetched changes nothing.
    m_cache->dropPrefetchedImages({"a.png"});
    EXPECT_EQ(m_cache->getPrefetchedCount(), 1u);
    Texture2D* kept = m_cache->addImage("b.png");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getPixelsWide(), 4);
    EXPECT_EQ(m_cache->getPrefetchedCount(), 0u);
    // A dropped file still loads straight from disk.
    ASSERT_NE(m_cache->addImage("a.png"), nullptr);
}

TEST_F(TextureCacheTest, DroppedPrefetchesAreLoadedAgain)
{
    writePng("a.png", 4, 4);
    m_cache->prefetchImages({"a.png"});
    // With no names, every prefetch is dropped.
    m_cache->dropPrefetchedImages();
    EXPECT_EQ(m_cache->getPrefetchedCount(), 0u);
    Texture2D* texture = m_cache->addImage("a.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 4);

    // A cache let go with prefetches still running waits for them and frees them.
    writePng("b.png", 64, 64);
    auto unused = engine::RefPtr<TextureCache>::adopt(new TextureCache());
    unused->prefetchImages({"b.png"});
    // The count includes a prefetch whose decoding may still be running.
    EXPECT_EQ(unused->getPrefetchedCount(), 1u);
    unused = nullptr;
}
