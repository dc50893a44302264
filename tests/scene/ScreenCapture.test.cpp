/*
 * Runs captureScreen against a scene of red over blue and checks both the reported result and the
 * decoded file. Each test queues a capture, then steps frames until the recorder's callback fires
 * or a bounded wait runs out. The recorder writes into a Result owned by the test, so that Result
 * must outlive every frame stepped while its capture is pending. The tests also cover a dropped
 * duplicate request, a request made while a write is pending, a director reset discarding a
 * pending capture, and a draw filter being overridden for the frame a capture needs.
 */
#include "engine/scene/ScreenCapture.h"

#include "engine/renderer/Image.h"
#include "engine/scene/AsyncTaskPool.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/LayerColor.h"

#include "RenderFixture.h"
#include "support/Eventually.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"

#include <chrono>
#include <thread>

using engine::Color4B;
using engine::LayerColor;

namespace
{

class ScreenCaptureTest : public test::RenderFixture
{
protected:
    // Filled by the recorder's callback. calls separates "never called" from "called once", and
    // onEngineThread records whether delivery came back on the thread that made the recorder.
    struct Result
    {
        int calls = 0;
        bool succeed = false;
        std::string path;
        bool onEngineThread = false;
    };

    /// Blue below, red above the middle.
    void drawRedOverBlue()
    {
        engine::Scene* scene = runScene();
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), kWidth, kHeight / 2);
        red->setPosition(0, kHeight / 2);
        scene->addChild(red);
    }

    // The thread id is taken here, on the test thread that also steps frames, so onEngineThread is
    // true only if the callback runs on that thread and not elsewhere. result is a raw pointer and
    // must stay alive until the callback runs or is dropped.
    engine::utils::CaptureCallback recorder(Result* result)
    {
        const std::thread::id engineThread = std::this_thread::get_id();
        return [result, engineThread](bool succeed, const std::string& path)
        {
            ++result->calls;
            result->succeed = succeed;
            result->path = path;
            result->onEngineThread = std::this_thread::get_id() == engineThread;
        };
    }

    /// Steps frames until the callback ran, for at most the generous bound.
    bool frameUntilCalled(const Result& result)
    {
        auto deadline = std::chrono::steady_clock::now() + test::kGenerousWait;
        // The deadline makes a missing callback a test failure instead of a hang. Yielding each
        // round gives any other thread time to finish between frames.
        while (result.calls == 0 && std::chrono::steady_clock::now() < deadline)
        {
            frame();
            std::this_thread::yield();
        }
        return result.calls > 0;
    }

    /// Decodes a written file and checks that its top row is red and its bottom row blue.
    void expectUpright(const std::string& path, int tolerance)
    {
        auto* image = new engine::Image();
        // Adopting the image lets the RefPtr release it even when an ASSERT below returns early.
        // Clearing the owner at the end releases it at a fixed point.
        auto imageOwner = engine::RefPtr<engine::Image>::adopt(image);
        ASSERT_TRUE(image->initWithImageFile(path)) << path;
        EXPECT_EQ(image->getWidth(), kWidth);
        EXPECT_EQ(image->getHeight(), kHeight);
        ASSERT_EQ(image->getRenderFormat(), engine::Texture2D::PixelFormat::RGB888);
        // Offsets count rows from the top of the file, three bytes per RGB888 pixel, at the middle
        // column. With a width of 64 the top sample starts at byte 96. Red on top shows the
        // capture was not stored upside down.
        const unsigned char* top = image->getData() + (kWidth / 2) * 3;
        const unsigned char* bottom = image->getData() + ((kHeight - 1) * kWidth + kWidth / 2) * 3;
        EXPECT_TRUE(near(Color4B(top[0], top[1], top[2], 255), Color4B(255, 0, 0, 255), tolerance));
        EXPECT_TRUE(near(Color4B(bottom[0], bottom[1], bottom[2], 255), Color4B(0, 0, 255, 255), tolerance));
        imageOwner = nullptr;
    }
};

TEST_F(ScreenCaptureTest, WritesTheNextFrameAsPngUpright)
{
    drawRedOverBlue();
    Result result;
    const std::string path = dir.file("shot.png");
    engine::utils::captureScreen(recorder(&result), path);
    ASSERT_TRUE(frameUntilCalled(result));
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.succeed);
    EXPECT_TRUE(result.onEngineThread);
    EXPECT_EQ(result.path, path);
    expectUpright(path, 0);
}

TEST_F(ScreenCaptureTest, RelativeNameGoesUnderTheWritablePathAsJpeg)
{
    // A relative name resolves against the writable path, so pointing that at the test directory
    // makes the full path predictable.
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    drawRedOverBlue();
    Result result;
    engine::utils::captureScreen(recorder(&result), "screenshot.jpg");
    ASSERT_TRUE(frameUntilCalled(result));
    EXPECT_TRUE(result.succeed);
    EXPECT_EQ(result.path, dir.file("screenshot.jpg"));
    const test::Bytes bytes = test::readFile(result.path);
    ASSERT_GE(bytes.size(), 2u);
    // Every JPEG stream begins with these two marker bytes, so the extension chose the format.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    // JPEG is lossy, so each channel may drift by up to 8; the PNG checks use 0.
    expectUpright(result.path, 8);
}

TEST_F(ScreenCaptureTest, SecondRequestBeforeTheFrameIsIgnored)
{
    drawRedOverBlue();
    Result first;
    Result second;
    engine::utils::captureScreen(recorder(&first), dir.file("first.png"));
    engine::utils::captureScreen(recorder(&second), dir.file("second.png"));
    ASSERT_TRUE(frameUntilCalled(first));
    // A few extra frames give a wrongly queued second capture the chance to run before the checks.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(second.calls, 0);
    EXPECT_TRUE(test::readFile(dir.file("second.png")).empty());
}

TEST_F(ScreenCaptureTest, FailedWriteReportsFailureWithThePath)
{
    test::LogCapture log;
    drawRedOverBlue();
    Result result;
    // The folder is never created, so the write fails, yet the callback still receives the path as
    // requested.
    const std::string path = dir.file("missing-folder/shot.png");
    engine::utils::captureScreen(recorder(&result), path);
    ASSERT_TRUE(frameUntilCalled(result));
    EXPECT_FALSE(result.succeed);
    EXPECT_EQ(result.path, path);
    EXPECT_TRUE(log.contains("Image: failed to write " + path, engine::LogLevel::Warning));

    // The failure left nothing behind: the next capture works.
    Result next;
    engine::utils::captureScreen(recorder(&next), dir.file("next.png"));
    ASSERT_TRUE(frameUntilCalled(next));
    EXPECT_TRUE(next.succeed);
}

TEST_F(ScreenCaptureTest, EmptyCallbackStillSaves)
{
    drawRedOverBlue();
    // With no callback there is nothing to poll. The test takes the picture in one frame, waits
    // for the task pool to finish the write, then steps once more so completion on the engine
    // thread can run.
    engine::utils::captureScreen(nullptr, dir.file("quiet.png"));
    frame();
    ASSERT_TRUE(test::eventually([] { return engine::AsyncTaskPool::getInstance()->isIdle(); }));
    frame();
    expectUpright(dir.file("quiet.png"), 0);
    // Capture in progress was cleared: another one goes through.
    Result next;
    engine::utils::captureScreen(recorder(&next), dir.file("next.png"));
    ASSERT_TRUE(frameUntilCalled(next));
    EXPECT_TRUE(next.succeed);
}

TEST_F(ScreenCaptureTest, CaptureWhileOneIsBeingWrittenFailsAtOnce)
{
    drawRedOverBlue();
    Result first;
    Result second;
    engine::utils::captureScreen(recorder(&first), dir.file("first.png"));
    frame();
    // The first is now with the worker; its callback comes at the next update at the earliest.
    ASSERT_EQ(first.calls, 0);
    // Called directly with a relative name. The failure arrives synchronously and echoes the name
    // unresolved.
    engine::utils::onCaptureScreen(recorder(&second), "other.png");
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(second.succeed);
    EXPECT_EQ(second.path, "other.png");
    ASSERT_TRUE(frameUntilCalled(first));
    EXPECT_TRUE(first.succeed);
}

TEST_F(ScreenCaptureTest, ResetForgetsAPendingCapture)
{
    drawRedOverBlue();
    Result lost;
    engine::utils::captureScreen(recorder(&lost), dir.file("lost.png"));
    // Ending the director and running one loop pass tears it down. The instance is fetched again
    // and given a fresh fake view before the scene is rebuilt.
    director->end();
    director->mainLoop();
    director = engine::Director::getInstance();
    test::FakeView::install(director, kWidth, kHeight);
    drawRedOverBlue();
    Result result;
    engine::utils::captureScreen(recorder(&result), dir.file("after-reset.png"));
    ASSERT_TRUE(frameUntilCalled(result));
    EXPECT_TRUE(result.succeed);
    // Checked after frames ran on the new director, so a stale callback would already have fired.
    EXPECT_EQ(lost.calls, 0);
}

} // namespace

// A draw filter skips frames: they are updated and visited but leave the frame buffer as it was and call no
// frame-drawn callback; a frame that a capture waits for is drawn all the same.
TEST_F(ScreenCaptureTest, FramesTheDrawFilterRefusesAreNotDrawnUnlessACaptureWaits)
{
    engine::Scene* scene = runScene();
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255));
    scene->addChild(layer);
    int drawn = 0;
    int afterDraw = 0;
    director->setFrameDrawnCallback([&] { ++drawn; });
    engine::EventListenerCustom* listener = director->getEventDispatcher()->addCustomEventListener(
        engine::Director::EVENT_AFTER_DRAW, [&](engine::EventCustom*) { ++afterDraw; });
    // The filter reads drawNext by reference, so setting it between frames decides which frames
    // draw.
    bool drawNext = true;
    director->setDrawFilter([&] { return drawNext; });
    frame();
    EXPECT_TRUE(near(readPixel(kWidth / 2, kHeight / 2), Color4B(255, 0, 0, 255)));

    drawNext = false;
    // The colour changes while drawing is refused, so the buffer keeps red and only a forced draw
    // can show green.
    layer->setColor(engine::Color3B(0, 255, 0));
    const unsigned before = director->getTotalFrames();
    frame();
    frame();
    EXPECT_EQ(director->getTotalFrames(), before + 2) << "skipped frames still count";
    EXPECT_EQ(drawn, 1);
    // EVENT_AFTER_DRAW fires once for the drawn frame and once for each of the two skipped ones,
    // making 3.
    EXPECT_EQ(afterDraw, 3) << "the frame still ends";
    EXPECT_TRUE(near(readPixel(kWidth / 2, kHeight / 2), Color4B(255, 0, 0, 255))) << "nothing was drawn";

    Result result;
    const std::string path = dir.file("forced.png");
    engine::utils::captureScreen(recorder(&result), path);
    ASSERT_TRUE(frameUntilCalled(result));
    EXPECT_TRUE(result.succeed);
    EXPECT_EQ(drawn, 2);
    auto* image = new engine::Image();
    auto imageOwner = engine::RefPtr<engine::Image>::adopt(image);
    ASSERT_TRUE(image->initWithImageFile(path));
    // The middle row is kHeight / 2 from the top. Green there proves the forced frame drew the
    // current scene state.
    const unsigned char* middle = image->getData() + ((kHeight / 2) * kWidth + kWidth / 2) * 3;
    EXPECT_TRUE(near(Color4B(middle[0], middle[1], middle[2], 255), Color4B(0, 255, 0, 255)));
    imageOwner = nullptr;

    // The filter, callback and listener capture locals by reference, so they are removed before
    // those locals go out of scope.
    director->setDrawFilter(nullptr);
    director->setFrameDrawnCallback(nullptr);
    director->getEventDispatcher()->removeEventListener(listener);
}
