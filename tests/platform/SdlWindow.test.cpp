#include "engine/platform/sdl/SdlWindow.h"

#include "engine/core/RefPtr.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"

#include "support/RecordingIME.h"
#include "support/XvfbServer.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if ENGINE_HAVE_XTEST
// After everything else: Xlib defines macros such as None and Status.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

using engine::SdlWindow;

TEST(SdlWindow, TallFramesAreScaledToFitTheDesktop)
{
    struct Case
    {
        int frameWidth, frameHeight, displayWidth, displayHeight;
        float scale;
    };
    const Case cases[] = {
        {640, 960, 1920, 1080, 1.0f},
        {640, 1136, 1920, 1080, 1016.0f / 1136.0f},
        {750, 1334, 1920, 1080, 1016.0f / 1334.0f},
        {1242, 2208, 1920, 1080, 1016.0f / 2208.0f},
        {1536, 2048, 1920, 1080, 1016.0f / 2048.0f},
        {640, 960, 600, 2000, 536.0f / 640.0f}, // a narrow desktop limits the width
        {320, 480, 2560, 1440, 1.0f},           // never enlarged
    };
    for (const Case& c : cases)
    {
        const float scale = SdlWindow::fitScale(c.frameWidth, c.frameHeight, c.displayWidth, c.displayHeight);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.frameWidth << "x" << c.frameHeight;
        EXPECT_LE(c.frameHeight * scale, static_cast<float>(c.displayHeight));
    }
}

#if ENGINE_HAVE_XTEST

namespace
{

// One private X server for the whole suite.
struct WindowCase
{
    int frameWidth;
    int frameHeight;
    bool blitAllowed;
};

class SdlWindowXvfbTest : public ::testing::TestWithParam<WindowCase>
{
protected:
    static void SetUpTestSuite()
    {
        // Mesa's shader-cache writer thread, still busy when the process
        // ends, crashes LeakSanitizer's thread scan at exit; these tests
        // don't need the cache.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        s_server = new test::XvfbServer();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        unsetenv("MESA_SHADER_CACHE_DISABLE");
    }

    void SetUp() override
    {
        if (!s_server->isRunning())
            GTEST_SKIP() << "no virtual X server, windowed test skipped: " << s_server->getError();
        setenv("DISPLAY", s_server->getDisplay().c_str(), 1);
        m_x = XOpenDisplay(s_server->getDisplay().c_str());
        ASSERT_NE(m_x, nullptr);
    }
    void TearDown() override
    {
        SdlWindow::setBlitAllowed(true);
        if (m_x)
            XCloseDisplay(m_x);
        unsetenv("DISPLAY");
    }

    // Pumps the view's input until `done` or the deadline passes; the deadline only bounds a broken
    // window, as a loaded machine can take seconds to map one.
    template <typename Predicate> static bool pumpUntil(engine::GLView* view, Predicate done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            view->pollEvents();
            // Blocks until the window has another event to deliver (or 5 ms pass), without taking it.
            SDL_WaitEventTimeout(nullptr, 5);
        }
        return true;
    }

    unsigned long screenPixel(int x, int y)
    {
        XImage* image = XGetImage(m_x, DefaultRootWindow(m_x), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel;
    }

    static test::XvfbServer* s_server;
    Display* m_x = nullptr;
};

test::XvfbServer* SdlWindowXvfbTest::s_server = nullptr;

} // namespace

TEST_P(SdlWindowXvfbTest, MouseClickReachesATouchListener)
{
    const int frameWidth = GetParam().frameWidth;
    const int frameHeight = GetParam().frameHeight;
    SdlWindow::setBlitAllowed(GetParam().blitAllowed);
    engine::GLViewImpl* view = engine::GLViewImpl::createWindowed("SdlWindowTest", frameWidth, frameHeight);
    ASSERT_NE(view, nullptr);
    auto* window = static_cast<SdlWindow*>(view->getContext());
    EXPECT_EQ(view->getFrameSize(), engine::Size(frameWidth, frameHeight));
    // The server's screen is 1024 pixels high.
    EXPECT_EQ(window->isScaled(), frameHeight > 960);
    if (!GetParam().blitAllowed)
    {
        EXPECT_FALSE(window->presentsByBlit());
    }

    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::SHOW_ALL);

    engine::Vec2 began(-1, -1);
    bool ended = false;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch* touch, engine::Event*)
    {
        began = touch->getLocationInView();
        return true;
    };
    listener->onTouchEnded = [&](engine::Touch*, engine::Event*) { ended = true; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // Let the window map before drawing into it and clicking on it.
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window->getSdlWindow(), &windowWidth, &windowHeight);
    EXPECT_LE(windowHeight, 1024);
    ASSERT_TRUE(pumpUntil(view, [&] { return (SDL_GetWindowFlags(window->getSdlWindow()) & SDL_WINDOW_SHOWN) != 0; }));

    // The whole frame reaches the window, scaled or not: present red until the screen shows it, which
    // also tells that the window is mapped and placed before it is clicked.
    int windowX = 0;
    int windowY = 0;
    unsigned long centre = 0;
    unsigned long corner = 0;
    pumpUntil(view,
              [&]
              {
                  SDL_GetWindowPosition(window->getSdlWindow(), &windowX, &windowY);
                  view->makeContextCurrent();
                  glClearColor(1, 0, 0, 1);
                  glClear(GL_COLOR_BUFFER_BIT);
                  view->swapBuffers();
                  XSync(m_x, False);
                  centre = screenPixel(windowX + windowWidth / 2, windowY + windowHeight / 2);
                  corner = screenPixel(windowX + windowWidth - 2, windowY + windowHeight - 2);
                  return (centre & 0xffffff) == 0xff0000u && (corner & 0xffffff) == 0xff0000u;
              });
    EXPECT_EQ(centre & 0xffffff, 0xff0000u);
    EXPECT_EQ(corner & 0xffffff, 0xff0000u);

    const int clickX = windowWidth / 4;
    const int clickY = windowHeight / 3;
    XTestFakeMotionEvent(m_x, -1, windowX + clickX, windowY + clickY, CurrentTime);
    XFlush(m_x);
    // A click that reaches the server before the window takes pointer input is lost: click again,
    // every twentieth pump, until one arrives.
    int pumps = 0;
    EXPECT_TRUE(pumpUntil(view,
                          [&]
                          {
                              if (!ended && pumps++ % 20 == 0)
                              {
                                  XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
                                  XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
                                  XFlush(m_x);
                              }
                              return ended;
                          }))
        << "the click never arrived";

    // Window point -> frame pixel -> design point.
    const float pixelX = clickX * static_cast<float>(frameWidth) / windowWidth;
    const float pixelY = clickY * static_cast<float>(frameHeight) / windowHeight;
    const engine::Rect& viewPort = view->getViewPortRect();
    const float tolerance = static_cast<float>(frameWidth) / windowWidth / view->getScaleX() + 0.01f;
    EXPECT_NEAR(began.x, (pixelX - viewPort.origin.x) / view->getScaleX(), tolerance);
    EXPECT_NEAR(began.y, (pixelY - viewPort.origin.y) / view->getScaleY(), tolerance);

    director->getEventDispatcher()->removeEventListener(listener);
    director->end();
    director->mainLoop();
}

// The keyboard opens and closes SDL's text input; typed text that reaches the
// window then goes to the attached text field.
TEST_P(SdlWindowXvfbTest, KeyboardStateStartsAndStopsTextInput)
{
    SdlWindow::setBlitAllowed(GetParam().blitAllowed);
    const engine::RefPtr<engine::GLViewImpl> held(
        engine::GLViewImpl::createWindowed("SdlWindowTextTest", GetParam().frameWidth, GetParam().frameHeight));
    engine::GLViewImpl* view = held.get();
    ASSERT_NE(view, nullptr);
    auto* window = static_cast<SdlWindow*>(view->getContext());
    EXPECT_FALSE(SDL_IsTextInputActive()) << "a new window takes no text";
    test::RecordingIME field;
    auto pushText = [](const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, text, sizeof event.text.text - 1);
        SDL_PushEvent(&event);
    };

    // The new window's own events (mapping, focus) come first.
    ASSERT_TRUE(pumpUntil(view, [&] { return (SDL_GetWindowFlags(window->getSdlWindow()) & SDL_WINDOW_SHOWN) != 0; }));
    view->setIMEKeyboardState(true);
    view->setIMEKeyboardState(true);
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_TRUE(view->isIMEKeyboardOpen());
    pushText("q");
    EXPECT_TRUE(pumpUntil(view, [&] { return field.heard.size() > 2; }));
    view->setIMEKeyboardState(false);
    EXPECT_FALSE(SDL_IsTextInputActive());
    pushText("z");
    // Taken from the queue, and dropped: typing is off.
    EXPECT_TRUE(
        pumpUntil(view, [] { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 0; }));
    EXPECT_EQ(field.heard, (std::vector<std::string>{"will-show", "did-show", "text:q", "will-hide", "did-hide"}));
    view->end();
}

// 640x960 fits the server's screen and is drawn directly; 640x1136 is scaled,
// by a blit or by the two-context presentation.
INSTANTIATE_TEST_SUITE_P(Frames, SdlWindowXvfbTest,
                         ::testing::Values(WindowCase{640, 960, true}, WindowCase{640, 1136, true},
                                           WindowCase{640, 1136, false}),
                         [](const auto& param)
                         {
                             return std::to_string(param.param.frameWidth) + "x" +
                                    std::to_string(param.param.frameHeight) +
                                    (param.param.blitAllowed ? "" : "TwoContexts");
                         });

#else

TEST(SdlWindowXvfb, MouseClickReachesATouchListener)
{
    GTEST_SKIP() << "built without the X test extension (libxtst-dev), windowed test skipped";
}

#endif
