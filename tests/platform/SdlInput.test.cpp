/*
 * Feeds hand-built SDL events through SdlInput into a RecordingView, then checks the touch calls,
 * key events and text that come out. Each feed() passes every event to handleEvent and then
 * flushes once, so one feed stands for one frame. The touches of one phase gathered in a feed
 * reach the view as a single call. The fixture shows a 640x1136 frame in a 320x568 window, so
 * window points double into frame pixels and finger fractions scale by the frame size. Touch
 * counts are read through the static GLView::getActiveTouchCount, so every test must end with no
 * finger down.
 */
#include "engine/platform/sdl/SdlInput.h"

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"

#include "support/GlTest.h"
#include "support/RecordingIME.h"
#include "support/RecordingView.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using engine::SdlInput;
using Phase = test::RecordingView::Phase;

namespace
{

// Builds a mouse button event; passing SDL_TOUCH_MOUSEID as `which` marks it as SDL's mouse echo
// of a touch.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Finger positions are fractions of the window from 0 to 1; a `device` of SDL_MOUSE_TOUCHID marks
// a touch echoed from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = device;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// `repeat` sets the flag SDL gives to the auto-repeats of a held key.
SDL_Event key(bool down, SDL_Keycode code, bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = code;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

SDL_Event windowEvent(Uint8 what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// A 640x1136 frame shown in a window half that size, installed in the
// Director so its events reach listeners.
class SdlInputTest : public test::GlTest
{
protected:
    void SetUp() override
    {
        test::GlTest::SetUp();
        director = engine::Director::getInstance();
        view = test::RecordingView::create(640, 1136);
        director->setOpenGLView(view);
        // Window 320x568 and frame 640x1136 give a factor of 2, so window point (50,100) becomes
        // frame pixel (100,200).
        input.setSizes(320, 568, 640, 1136);
    }
    void TearDown() override
    {
        // Cancels any finger a failed test left down, because the active-touch count is shared
        // through GLView and would otherwise carry into the next test.
        view->cancelAllTouches();
        director->end();
        director->mainLoop();
    }

    // One feed is one frame: each event goes through handleEvent, and the batched touches go out
    // in a single flush at the end.
    void feed(std::initializer_list<SDL_Event> events)
    {
        for (const SDL_Event& event : events)
            input.handleEvent(event, *view);
        input.flush(*view);
    }

    engine::Director* director = nullptr;
    test::RecordingView* view = nullptr;
    SdlInput input;
};

} // namespace

TEST_F(SdlInputTest, LeftMouseButtonIsOneFingerInFramePixels)
{
    // The first motion comes before any button is down and the last after the release, so neither
    // moves a finger. Only the press, the motion while held and the release reach the view, each
    // doubled, e.g. (60,110) becomes (120,220).
    feed({mouseMotion(5, 5), mouseButton(true, 50, 100), mouseMotion(60, 110), mouseButton(false, 70, 120),
          mouseMotion(80, 130)});
    ASSERT_EQ(view->calls.size(), 3u);
    const std::pair<Phase, std::pair<float, float>> expected[] = {
        {Phase::BEGAN, {100, 200}}, {Phase::MOVED, {120, 220}}, {Phase::ENDED, {140, 240}}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(view->calls[i].phase, expected[i].first);
        EXPECT_EQ(view->calls[i].ids, std::vector<intptr_t>{SdlInput::kMouseTouchId});
        EXPECT_EQ(view->calls[i].xs[0], expected[i].second.first);
        EXPECT_EQ(view->calls[i].ys[0], expected[i].second.second);
    }
    EXPECT_FALSE(input.isMouseDown());
}

TEST_F(SdlInputTest, OtherButtonsAndTouchEchoesAreNotFingers)
{
    // None of these becomes a finger: a right click, a left click that SDL echoes from a touch, a
    // release with no left press recorded, and a touch echoed from the mouse.
    feed({mouseButton(true, 1, 1, SDL_BUTTON_RIGHT), mouseButton(true, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          mouseButton(false, 1, 1), finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
    EXPECT_TRUE(view->calls.empty());
}

TEST_F(SdlInputTest, FingersOfOnePhaseArriveTogether)
{
    // Two downs in one feed make one BEGAN call with both ids; x 0.25 of 640 is 160 and y 0.5 of
    // 1136 is 568.
    feed({finger(SDL_FINGERDOWN, 0, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 1, 0.75f, 0.5f)});
    feed({finger(SDL_FINGERMOTION, 0, 0.125f, 0.5f), finger(SDL_FINGERMOTION, 1, 0.875f, 0.5f)});
    feed({finger(SDL_FINGERUP, 0, 0.125f, 0.5f), finger(SDL_FINGERUP, 1, 0.875f, 0.5f)});
    ASSERT_EQ(view->calls.size(), 3u);
    EXPECT_EQ(view->calls[0].phase, Phase::BEGAN);
    EXPECT_EQ(view->calls[0].ids, (std::vector<intptr_t>{0, 1}));
    EXPECT_EQ(view->calls[0].xs, (std::vector<float>{160, 480}));
    EXPECT_EQ(view->calls[0].ys, (std::vector<float>{568, 568}));
    EXPECT_EQ(view->calls[1].phase, Phase::MOVED);
    EXPECT_EQ(view->calls[1].xs, (std::vector<float>{80, 560}));
    EXPECT_EQ(view->calls[2].phase, Phase::ENDED);
    EXPECT_EQ(engine::GLView::getActiveTouchCount(), 0);
}

TEST_F(SdlInputTest, LosingFocusCancelsActiveTouches)
{
    // The mouse and a finger are down together and count as two active touches.
    feed({mouseButton(true, 10, 10), finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f)});
    ASSERT_EQ(engine::GLView::getActiveTouchCount(), 2);
    // Losing focus ends both touches in one CANCELLED call carrying their two ids, and clears the
    // mouse-down state.
    feed({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    ASSERT_FALSE(view->calls.empty());
    EXPECT_EQ(view->calls.back().phase, Phase::CANCELLED);
    EXPECT_EQ(view->calls.back().ids.size(), 2u);
    EXPECT_EQ(engine::GLView::getActiveTouchCount(), 0);
    EXPECT_FALSE(input.isMouseDown());

    // The button's release after the focus came back is not a second end.
    const size_t calls = view->calls.size();
    feed({mouseButton(false, 10, 10)});
    EXPECT_EQ(view->calls.size(), calls);
}

TEST_F(SdlInputTest, EscapeIsTheBackKey)
{
    std::vector<std::pair<engine::EventKeyboard::KeyCode, bool>> keys;
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](engine::EventKeyboard::KeyCode code, engine::Event*) { keys.push_back({code, true}); };
    listener->onKeyReleased = [&](engine::EventKeyboard::KeyCode code, engine::Event*) {
        keys.push_back({code, false});
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // The auto-repeat of the held Escape is dropped and F13 yields no key event. Only Escape's
    // press and release, as KEY_BACK, and the B press arrive.
    feed({key(true, SDLK_ESCAPE), key(true, SDLK_ESCAPE, true), key(false, SDLK_ESCAPE), key(true, SDLK_F13),
          key(true, SDLK_b)});
    using KeyCode = engine::EventKeyboard::KeyCode;
    const std::vector<std::pair<KeyCode, bool>> expected = {
        {KeyCode::KEY_BACK, true}, {KeyCode::KEY_BACK, false}, {KeyCode::KEY_B, true}};
    EXPECT_EQ(keys, expected);
    director->getEventDispatcher()->removeEventListener(listener);
}

SDL_Event typed(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Copying at most size-1 bytes leaves the last byte as the zero from event{}, so the text
    // stays terminated.
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}

SDL_Event composing(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    std::strncpy(event.edit.text, text, sizeof event.edit.text - 1);
    return event;
}

TEST_F(SdlInputTest, TypingReachesTheTextFieldOnlyWhileTextInputIsOn)
{
    std::vector<std::pair<engine::EventKeyboard::KeyCode, bool>> keys;
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](engine::EventKeyboard::KeyCode code, engine::Event*) { keys.push_back({code, true}); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    test::RecordingIME field;
    using KeyCode = engine::EventKeyboard::KeyCode;

    // With text input off, typed text is dropped and Backspace reaches key listeners as an
    // ordinary key.
    feed({typed("a"), key(true, SDLK_BACKSPACE)});
    EXPECT_TRUE(field.heard.empty());
    EXPECT_EQ(keys, (std::vector<std::pair<KeyCode, bool>>{{KeyCode::KEY_BACKSPACE, true}}));

    keys.clear();
    input.setTextInputActive(true);
    // With text input on, only the typed text reaches the field, and the H key events reach no
    // listener. Each Backspace press, repeat included, becomes one "delete", and Return becomes
    // "\n" text.
    feed({key(true, SDLK_h), typed("h"), key(false, SDLK_h), typed("\xc3\xa9"), key(true, SDLK_BACKSPACE),
          key(true, SDLK_BACKSPACE, true), key(false, SDLK_BACKSPACE), key(true, SDLK_RETURN), key(true, SDLK_ESCAPE)});
    EXPECT_EQ(field.heard, (std::vector<std::string>{"text:h", "text:\xc3\xa9", "delete", "delete", "text:\n"}));
    EXPECT_EQ(keys, (std::vector<std::pair<KeyCode, bool>>{{KeyCode::KEY_BACK, true}})) << "Escape stays the back key";

    input.setTextInputActive(false);
    field.heard.clear();
    feed({typed("b")});
    EXPECT_TRUE(field.heard.empty());

    // What an input method composes is typed when it finishes, or when typing stops.
    input.setTextInputActive(true);
    // The composition that the typed text finishes is heard once, and the earlier partial one is
    // dropped. "n", still composing, is typed when text input is switched off.
    feed({composing("k"), composing("\xe3\x81\x8b"), typed("\xe3\x81\x8b"), composing("n")});
    input.setTextInputActive(false);
    EXPECT_EQ(field.heard, (std::vector<std::string>{"text:\xe3\x81\x8b", "text:n"}));
    director->getEventDispatcher()->removeEventListener(listener);
}

namespace
{

SDL_Event wheel(int notches)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    // One wheel event of `notches` steps; its sign decides whether the pinch opens or closes.
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return event;
}

} // namespace

TEST_F(SdlInputTest, TheWheelIsATwoFingerPinchAroundThePointerOverSixFrames)
{
    struct Case
    {
        int notches;
        float endDistance;
    };
    // One notch up widens the finger gap from 100 to 125 frame pixels (x1.25); one notch down
    // narrows it to 80, that is 100/1.25.
    for (const Case& c : {Case{1, 125.0f}, Case{-1, 80.0f}})
    {
        SCOPED_TRACE(c.notches);
        view->calls.clear();
        // Pointer (100,200) in the window is (200,400) in the frame, which becomes the pinch
        // centre.
        feed({mouseMotion(100, 200), wheel(c.notches)});
        // Feeding beyond the pinch's length checks that no call follows ENDED.
        for (int frame = 1; frame < SdlInput::kPinchFrames + 2; ++frame)
            feed({});
        ASSERT_EQ(view->calls.size(), static_cast<size_t>(SdlInput::kPinchFrames));
        EXPECT_EQ(view->calls.front().phase, Phase::BEGAN);
        EXPECT_EQ(view->calls.back().phase, Phase::ENDED);
        for (size_t i = 1; i + 1 < view->calls.size(); ++i)
            EXPECT_EQ(view->calls[i].phase, Phase::MOVED);
        for (const auto& call : view->calls)
        {
            ASSERT_EQ(call.ids, (std::vector<intptr_t>{SdlInput::kWheelTouchIds[0], SdlInput::kWheelTouchIds[1]}));
            // Centred on the pointer, in frame pixels.
            EXPECT_FLOAT_EQ((call.xs[0] + call.xs[1]) / 2.0f, 200.0f);
            EXPECT_EQ(call.ys, (std::vector<float>{400.0f, 400.0f}));
        }
        EXPECT_FLOAT_EQ(view->calls.front().xs[1] - view->calls.front().xs[0], 100.0f);
        EXPECT_FLOAT_EQ(view->calls.back().xs[1] - view->calls.back().xs[0], c.endDistance);
        EXPECT_EQ(engine::GLView::getActiveTouchCount(), 0);
    }
}

TEST_F(SdlInputTest, AWheelTurnDuringAPinchOrADragIsIgnored)
{
    // The second turn in the same feed and the turn in the next feed come while the first pinch
    // runs, so they start nothing and only kPinchFrames calls result.
    feed({wheel(1), wheel(1)});
    feed({wheel(-1)});
    for (int frame = 0; frame < SdlInput::kPinchFrames; ++frame)
        feed({});
    EXPECT_EQ(view->calls.size(), static_cast<size_t>(SdlInput::kPinchFrames));

    view->calls.clear();
    // A wheel turn while the left button is held adds no pinch: only the mouse's BEGAN and ENDED
    // reach the view.
    feed({mouseButton(true, 10, 10), wheel(1)});
    feed({mouseButton(false, 10, 10)});
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[0].ids, std::vector<intptr_t>{SdlInput::kMouseTouchId});
}
