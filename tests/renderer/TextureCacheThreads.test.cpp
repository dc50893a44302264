// The texture cache's loader thread: built and run under ThreadSanitizer too.
#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include "support/GlTest.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using engine::Texture2D;
using engine::TextureCache;

namespace
{

struct Answer
{
    std::string name;
    Texture2D* texture;
    std::thread::id thread;
};

class TextureCacheThreads : public test::GlTest
{
protected:
    void SetUp() override
    {
        test::GlTest::SetUp();
        ASSERT_NE(engine::FileUtils::getInstance(), nullptr);
        m_scheduler = engine::RefPtr<engine::Scheduler>::adopt(new engine::Scheduler());
        m_cache = engine::RefPtr<TextureCache>::adopt(new TextureCache(m_scheduler.get()));
    }

    void TearDown() override
    {
        m_cache->waitForQuit();
        m_cache = nullptr;
        m_scheduler = nullptr;
    }

    std::string writePng(const std::string& name, int size)
    {
        test::PngSpec spec;
        spec.width = size;
        spec.height = size;
        spec.rows = test::patternRgba(size, size);
        test::writeFile(m_dir.file(name), test::makePng(spec));
        return m_dir.file(name);
    }

    TextureCache::Callback recorder(const std::string& name)
    {
        return [this, name](Texture2D* texture) { m_answers.push_back({name, texture, std::this_thread::get_id()}); };
    }

    // Runs frames until `count` answers arrived (or five seconds passed).
    void runFramesUntil(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_answers.size() < count && std::chrono::steady_clock::now() < deadline)
        {
            m_scheduler->update(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    test::TempDir m_dir;
    engine::RefPtr<engine::Scheduler> m_scheduler;
    engine::RefPtr<TextureCache> m_cache;
    std::vector<Answer> m_answers;
};

} // namespace

TEST_F(TextureCacheThreads, ManyRequestsCompleteOnTheEngineThreadInSubmissionOrder)
{
    std::vector<std::string> submitted;
    for (int i = 0; i < 12; ++i)
    {
        const std::string path = writePng("f" + std::to_string(i) + ".png", 4 + i);
        // Each file twice: both requests decode, both answers get the first texture.
        for (int k = 0; k < 2; ++k)
        {
            m_cache->addImageAsync(path, recorder(path));
            submitted.push_back(path);
        }
    }
    EXPECT_TRUE(m_answers.empty());
    runFramesUntil(submitted.size());
    ASSERT_EQ(m_answers.size(), submitted.size());
    for (size_t i = 0; i < submitted.size(); ++i)
    {
        EXPECT_EQ(m_answers[i].name, submitted[i]);
        ASSERT_NE(m_answers[i].texture, nullptr);
        EXPECT_EQ(m_answers[i].thread, std::this_thread::get_id());
        EXPECT_EQ(m_answers[i].texture, m_cache->getTextureForKey(submitted[i]));
    }
    EXPECT_EQ(m_cache->getTextureCount(), 12u);
    EXPECT_EQ(m_answers[0].texture->getPixelsWide(), 4);
}

TEST_F(TextureCacheThreads, CachedAndMissingFilesAreAnsweredAtOnce)
{
    const std::string path = writePng("cached.png", 2);
    test::LogCapture log;
    Texture2D* texture = m_cache->addImage(path);
    m_cache->addImageAsync(path, recorder("cached"));
    m_cache->addImageAsync(m_dir.file("missing.png"), recorder("missing"));
    m_cache->addImageAsync("", recorder("empty"));
    ASSERT_EQ(m_answers.size(), 3u);
    EXPECT_EQ(m_answers[0].texture, texture);
    EXPECT_EQ(m_answers[1].texture, nullptr);
    EXPECT_EQ(m_answers[2].texture, nullptr);
    EXPECT_TRUE(log.contains(m_dir.file("missing.png") + "': no such file", engine::LogLevel::Warning));
}

TEST_F(TextureCacheThreads, UndecodableFilesAnswerNullLater)
{
    test::writeFile(m_dir.file("bad.png"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
    test::LogCapture log;
    m_cache->addImageAsync(m_dir.file("bad.png"), recorder("bad"));
    EXPECT_TRUE(m_answers.empty());
    runFramesUntil(1);
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(m_answers[0].texture, nullptr);
    EXPECT_EQ(m_cache->getTextureCount(), 0u);
    // Logged by the loader thread.
    EXPECT_TRUE(log.contains(m_dir.file("bad.png") + "': not a readable image", engine::LogLevel::Warning));
}

TEST_F(TextureCacheThreads, SyncLoadWhilePendingHandsOverTheCachedTexture)
{
    const std::string path = writePng("both.png", 8);
    m_cache->addImageAsync(path, recorder("async"));
    Texture2D* texture = m_cache->addImage(path);
    ASSERT_NE(texture, nullptr);
    runFramesUntil(1);
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(m_answers[0].texture, texture);
    EXPECT_EQ(m_cache->getTextureCount(), 1u);
}

TEST_F(TextureCacheThreads, UnboundRequestsStillCacheButCallNobody)
{
    const std::string first = writePng("first.png", 4);
    const std::string second = writePng("second.png", 4);
    const std::string third = writePng("third.png", 4);
    m_cache->addImageAsync(first, recorder("first"));
    m_cache->addImageAsync(second, recorder("second"));
    m_cache->addImageAsync(third, recorder("third"));
    m_cache->unbindImageAsync(first);
    runFramesUntil(2);
    ASSERT_EQ(m_answers.size(), 2u);
    EXPECT_EQ(m_answers[0].name, "second");
    EXPECT_NE(m_cache->getTextureForKey(first), nullptr);

    m_cache->addImageAsync(writePng("fourth.png", 4), recorder("fourth"));
    m_cache->unbindAllImageAsync();
    for (int frame = 0; frame < 200 && m_cache->getTextureCount() < 4; ++frame)
    {
        m_scheduler->update(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(m_cache->getTextureCount(), 4u);
    EXPECT_EQ(m_answers.size(), 2u);
}

TEST_F(TextureCacheThreads, PurgeWhileLoadsArePending)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i)
        paths.push_back(writePng("p" + std::to_string(i) + ".png", 16));
    for (const auto& path : paths)
        m_cache->addImageAsync(path, recorder(path));
    m_scheduler->update(1.0f / 60);
    m_cache->removeAllTextures();
    runFramesUntil(paths.size());
    ASSERT_EQ(m_answers.size(), paths.size());
    for (const Answer& answer : m_answers)
        EXPECT_NE(answer.texture, nullptr);
    m_cache->removeAllTextures();
    EXPECT_EQ(m_cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheThreads, ShutdownWhileLoadingDropsQueuedRequests)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i)
        paths.push_back(writePng("s" + std::to_string(i) + ".png", 64));
    for (const auto& path : paths)
        m_cache->addImageAsync(path, recorder(path));
    m_cache->waitForQuit();
    // What was decoded before the stop still completes, in order; how much that is depends on timing.
    for (int frame = 0; frame < 5; ++frame)
        m_scheduler->update(1.0f / 60);
    ASSERT_LE(m_answers.size(), paths.size());
    for (size_t i = 0; i < m_answers.size(); ++i)
    {
        EXPECT_EQ(m_answers[i].name, paths[i]);
        EXPECT_NE(m_answers[i].texture, nullptr);
    }
    const size_t answered = m_answers.size();

    // After the stop nothing is decoded any more.
    m_cache->addImageAsync(writePng("late.png", 2), recorder("late"));
    for (int frame = 0; frame < 5; ++frame)
    {
        m_scheduler->update(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(m_answers.size(), answered);
    EXPECT_EQ(m_cache->getTextureForKey(m_dir.file("late.png")), nullptr);
    // Releasing the cache now frees the abandoned requests (AddressSanitizer checks for leaks).
}

TEST_F(TextureCacheThreads, DestroyingTheCacheStopsTheLoaderItself)
{
    auto* cache = new TextureCache(m_scheduler.get());
    for (int i = 0; i < 10; ++i)
        cache->addImageAsync(writePng("d" + std::to_string(i) + ".png", 16), nullptr);
    cache->release();
    // The per-frame callback went with the cache.
    m_scheduler->update(1.0f / 60);
}
