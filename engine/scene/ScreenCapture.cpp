/*
 * Takes a screenshot in three stages. captureScreen arms a one-shot after-draw listener; that
 * listener unhooks itself, queues a custom command with the highest z and renders again. The
 * command runs onCaptureScreen, which reads the frame buffer, flips it upright, wraps it in an
 * Image and hands the file write to the task pool's IO queue. The user callback then runs on the
 * engine thread. s_captureListener marks a request waiting for a frame, and s_captureInProgress
 * marks a save still being written.
 */
#include "engine/scene/ScreenCapture.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/AsyncTaskPool.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/GLView.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine::utils
{

namespace
{

// Non-null exactly while a request waits for the next drawn frame.
EventListenerCustom* s_captureListener = nullptr;
bool s_captureInProgress = false;
// Written by the worker; the scheduler's queue orders it before the engine thread reads it.
bool s_lastSaveSucceeded = false;

// One shared command; a single pending request at a time is what lets it be reused.
CustomCommand& captureCommand()
{
    static CustomCommand command;
    return command;
}

} // namespace

void captureScreen(const CaptureCallback& afterCaptured, const std::string& filename)
{
    // A second request while one is armed is dropped with no callback.
    if (s_captureListener)
        return;
    Director* director = Director::getInstance();
    CustomCommand& command = captureCommand();
    // Drawn after everything else of its pass.
    command.init(FLT_MAX);
    // The callback and filename are copied into the command, so the caller's objects need not
    // outlive the frame.
    command.func = [afterCaptured, filename] { onCaptureScreen(afterCaptured, filename); };
    s_captureListener = director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW,
        [](EventCustom*)
        {
            Director* current = Director::getInstance();
            // The listener pointer is cleared before removal, so isCapturePending turns false and
            // a new request can arm while this one finishes.
            EventListenerCustom* listener = s_captureListener;
            s_captureListener = nullptr;
            current->getEventDispatcher()->removeEventListener(listener);
            current->getRenderer()->addCommand(&captureCommand());
            // Rendering again at once makes the capture command run right after this frame's
            // drawing, while the frame buffer still holds it.
            current->getRenderer()->render();
        });
}

void onCaptureScreen(const CaptureCallback& afterCaptured, const std::string& filename)
{
    // A capture whose earlier save is still in flight fails at once, and that earlier save is
    // unaffected.
    if (s_captureInProgress)
    {
        if (afterCaptured)
            afterCaptured(false, filename);
        return;
    }
    s_captureInProgress = true;

    // Every failure path reports through fail, which also clears the in-progress flag so later
    // captures can start.
    auto fail = [&afterCaptured](const std::string& path)
    {
        if (afterCaptured)
            afterCaptured(false, path);
        s_captureInProgress = false;
    };

    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    const int width = view ? static_cast<int>(view->getFrameSize().width) : 0;
    const int height = view ? static_cast<int>(view->getFrameSize().height) : 0;
    std::string outputFile;
    // With no view the size is 0, and the callback gets an empty path because outputFile is not
    // built yet.
    if (width <= 0 || height <= 0)
    {
        logWarning("ScreenCapture: no view to capture");
        fail(outputFile);
        return;
    }

    // Four bytes per RGBA pixel. For example, an 800 x 600 frame gives 3200-byte rows and a
    // 1,920,000-byte buffer.
    const size_t rowBytes = size_t(width) * 4;
    std::vector<unsigned char> buffer(rowBytes * height);
    // Pack alignment 1 makes the read rows tightly packed, matching rowBytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
    // The frame buffer stores the bottom row first; files start at the top.
    std::vector<unsigned char> flipped(buffer.size());
    // Row r moves to row height-1-r; with height 600, row 0 lands at row 599.
    for (int row = 0; row < height; ++row)
        std::memcpy(flipped.data() + (height - 1 - row) * rowBytes, buffer.data() + row * rowBytes, rowBytes);

    // Released by whoever drops the save: the worker once it has run, or a stopping pool that never ran it.
    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image)
    {
        fail(outputFile);
        return;
    }
    if (!image->initWithRawData(flipped.data(), ssize_t(flipped.size()), width, height, 8, false))
    {
        logWarning("ScreenCapture: could not keep the %d x %d frame", width, height);
        fail(outputFile);
        return;
    }

    FileUtils* files = FileUtils::getInstance();
    // Absolute names are used as given; anything else is appended to the writable path.
    outputFile = files->isAbsolutePath(filename) ? filename : files->getWritablePath() + filename;

    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    if (!pool)
    {
        fail(outputFile);
        return;
    }
    // The last lambda runs on the worker and writes the file. The first runs afterwards with the
    // result, then clears s_captureInProgress.
    pool->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [afterCaptured, outputFile](void*)
        {
            if (afterCaptured)
                afterCaptured(s_lastSaveSucceeded, outputFile);
            s_captureInProgress = false;
        },
        nullptr,
        [image = std::move(image), outputFile]() mutable
        {
            // A failed write is logged by the image.
            s_lastSaveSucceeded = image->saveToFile(outputFile, true);
            // Dropping the image here releases it on the worker once the write is done.
            image.reset();
        });
}

namespace detail
{

bool isCapturePending()
{
    return s_captureListener != nullptr;
}

void resetScreenCapture()
{
    // s_lastSaveSucceeded is left as is; every save overwrites it before it is read.
    s_captureListener = nullptr;
    s_captureInProgress = false;
}

} // namespace detail

} // namespace engine::utils
