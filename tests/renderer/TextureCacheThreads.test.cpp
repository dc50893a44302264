// The texture cache's loader thread: built and run under ThreadSanitizer too.
#include "engine/core/FileUtils.h"
#include "engine/core/FileUtilsLinux.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include "support/Eventually.h"
#include "support/GlTest.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using engine::Texture2D;
using engine::TextureCache;

namespace
{

// Threads of this process, from /proc.
size_t threadCount()
{
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// File utilities that hold the read of one file until the reader has been seen: a loader caught in the
// middle of a request. The hold ends by itself after a moment, so a test that never releases it still ends.
class GatedFileUtils : public engine::FileUtilsLinux
{
public:
    static GatedFileUtils* install(const std::string& gatedPath, std::function<bool()> release)
    {
        engine::FileUtils::destroyInstance();
        auto* files = new GatedFileUtils(gatedPath, std::move(release));
        files->init();
        s_sharedFileUtils = files;
        return files;
    }

    engine::Data getDataFromFile(const std::string& filename) override
    {
        if (filename == m_gatedPath)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_entered = true;
            m_changed.notify_all();
            // Held until the test has asked the loader to stop, so the stop lands while this request is
            // in flight however the threads are scheduled; the deadline only bounds a broken test.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!m_release() && std::chrono::steady_clock::now() < deadline)
                m_changed.wait_for(lock, std::chrono::milliseconds(1));
        }
        return FileUtilsLinux::getDataFromFile(filename);
    }

    void waitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }

private:
    GatedFileUtils(std::string gatedPath, std::function<bool()> release)
        : m_gatedPath(std::move(gatedPath)), m_release(std::move(release))
    {
    }

    const std::string m_gatedPath;
    const std::function<bool()> m_release;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
};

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
        engine::FileUtils::destroyInstance(); // a test may have installed its own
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

    // Runs frames until `done` holds (or the generous bound passed); returns whether it holds.
    template <typename Condition> bool runFramesUntilThat(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + test::kGenerousWait;
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            m_scheduler->update(1.0f / 60);
            std::this_thread::yield();
        }
        return done();
    }
    // Runs frames until `count` answers arrived (or the generous bound passed).
    void runFramesUntil(size_t count)
    {
        runFramesUntilThat([this, count] { return m_answers.size() >= count; });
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
    EXPECT_TRUE(runFramesUntilThat([this] { return m_cache->getTextureCount() == 4; }));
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
    GatedFileUtils* files = GatedFileUtils::install(paths[0], [this] { return m_cache->isQuitRequested(); });
    for (const auto& path : paths)
        m_cache->addImageAsync(path, recorder(path));
    files->waitUntilEntered(); // the loader holds the first request; the others wait in the queue
    m_cache->waitForQuit();
    // What was decoded before the stop still completes, in order; the queue behind it is dropped.
    for (int frame = 0; frame < 5; ++frame)
        m_scheduler->update(1.0f / 60);
    ASSERT_GE(m_answers.size(), 1u);
    EXPECT_LT(m_answers.size(), paths.size());
    for (size_t i = 0; i < m_answers.size(); ++i)
    {
        EXPECT_EQ(m_answers[i].name, paths[i]);
        EXPECT_NE(m_answers[i].texture, nullptr);
    }
    const size_t answered = m_answers.size();

    // After the stop no loader runs: a later request is never decoded.
    const size_t threads = threadCount();
    m_cache->addImageAsync(writePng("late.png", 2), recorder("late"));
    EXPECT_EQ(threadCount(), threads);
    for (int frame = 0; frame < 5; ++frame)
        m_scheduler->update(1.0f / 60);
    EXPECT_EQ(m_answers.size(), answered);
    EXPECT_EQ(m_cache->getTextureForKey(m_dir.file("late.png")), nullptr);
    // Releasing the cache now frees the abandoned requests (AddressSanitizer checks for leaks).
}

TEST_F(TextureCacheThreads, DestroyingTheCacheStopsTheLoaderItself)
{
    const size_t threads = threadCount();
    auto* cache = new TextureCache(m_scheduler.get());
    auto cacheOwner = engine::RefPtr<TextureCache>::adopt(cache);
    for (int i = 0; i < 10; ++i)
        cache->addImageAsync(writePng("d" + std::to_string(i) + ".png", 16), nullptr);
    EXPECT_EQ(threadCount(), threads + 1);
    cacheOwner = nullptr;
    EXPECT_EQ(threadCount(), threads); // joined, not detached
    // The per-frame callback went with the cache (AddressSanitizer would catch a call into it).
    m_scheduler->update(1.0f / 60);
}

// After the wait, the next frames answer every request made so far, with no
// further waiting (the completion timer starts on its first frame).
TEST_F(TextureCacheThreads, WaitUntilDecodedLeavesEveryAnswerForTheNextFrames)
{
    EXPECT_TRUE(m_cache->waitUntilDecoded(0.0)) << "nothing asked: done at once";
    for (int i = 0; i < 6; ++i)
        m_cache->addImageAsync(writePng("w" + std::to_string(i) + ".png", 8 + i), recorder(std::to_string(i)));
    ASSERT_TRUE(m_cache->waitUntilDecoded(20.0));
    m_scheduler->update(1.0f / 60);
    m_scheduler->update(1.0f / 60);
    EXPECT_EQ(m_answers.size(), 6u);
}

// A process that ends while the loader still works through a long queue of damaged files: the loader
// keeps decoding and logging while the exit handlers run, and the exit must stay clean (AddressSanitizer,
// and ThreadSanitizer in the thread build, fail the child otherwise).
TEST_F(TextureCacheThreads, ExitWhileTheLoaderWorksIsClean)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A PNG cut after its signature, and a 1 x 1 RGBA8888 PVR whose level runs past the file's end: the
    // second goes through the format tables before it is refused.
    const test::Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0};
    test::Bytes pvr(52, 0);
    pvr[4] = 1;     // height
    pvr[8] = 1;     // width
    pvr[16] = 0x12; // RGBA8888
    pvr[20] = 0xff; // data length
    std::copy_n("PVR!", 4, pvr.begin() + 44);
    std::vector<std::string> files;
    for (int i = 0; i < 1000; ++i)
    {
        files.push_back(m_dir.file("damaged" + std::to_string(i) + (i % 2 ? ".pvr" : ".png")));
        test::writeFile(files.back(), i % 2 ? pvr : png);
    }
    engine::Configuration::getInstance(); // made at start-up, before any loading
    EXPECT_EXIT(
        {
            // Kept as the Director keeps its cache: nobody purges it before the exit.
            static TextureCache* kept = new TextureCache(m_scheduler.get());
            for (const std::string& file : files)
                kept->addImageAsync(file, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TextureCacheThreads, ACallbackThatDropsTheCacheEndsItsAnswers)
{
    int answers = 0;
    for (int i = 0; i < 4; ++i)
        m_cache->addImageAsync(writePng("p" + std::to_string(i) + ".png", 4),
                               [this, &answers](Texture2D*)
                               {
                                   ++answers;
                                   m_cache = nullptr; // its last reference
                               });
    ASSERT_TRUE(m_cache->waitUntilDecoded(20.0));
    for (int frame = 0; frame < 3; ++frame)
        m_scheduler->update(1.0f / 60);
    EXPECT_EQ(answers, 1) << "the cache went with the first answer";
    m_cache = engine::RefPtr<TextureCache>::adopt(new TextureCache(m_scheduler.get())); // for TearDown
}
