/*
 * Turns SDL events into engine input. Left-mouse and finger touches are collected in a TouchBatch,
 * and wheel notches become a synthetic two-finger pinch. Keys become keyboard events, or
 * text-input dispatcher calls while typing is on. Window and quit events become application and
 * driver calls. Touches pile up in the batch across events; flush sends them and moves a running
 * pinch forward one frame, and it also runs before each key event. Mouse positions are window
 * pixels scaled by the factors from setSizes, while finger positions arrive normalised and are
 * scaled by the frame size.
 */
#include "engine/platform/sdl/SdlInput.h"

#include "engine/core/ApplicationProtocol.h"
#include "engine/core/IMEDispatcher.h"
#include "engine/platform/DirectorCaller.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/GLView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace engine
{

namespace
{

using KeyCode = EventKeyboard::KeyCode;

KeyCode keyCodeOf(SDL_Keycode key)
{
    // Letters and digits map by offset: SDLK_c gives KEY_A plus 2, and SDLK_7 gives KEY_0 plus 7.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::KEY_A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::KEY_0) + (key - SDLK_0));
    switch (key)
    {
    // Escape counts as the back key. The left and right versions of each modifier share one code.
    // Any other key maps to KEY_NONE, which dispatchKey drops.
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::KEY_BACK;
    case SDLK_BACKSPACE:
        return KeyCode::KEY_BACKSPACE;
    case SDLK_TAB:
        return KeyCode::KEY_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::KEY_ENTER;
    case SDLK_SPACE:
        return KeyCode::KEY_SPACE;
    case SDLK_PAUSE:
        return KeyCode::KEY_PAUSE;
    case SDLK_CAPSLOCK:
        return KeyCode::KEY_CAPS_LOCK;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return KeyCode::KEY_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return KeyCode::KEY_CTRL;
    case SDLK_LALT:
    case SDLK_RALT:
        return KeyCode::KEY_ALT;
    case SDLK_MENU:
        return KeyCode::KEY_MENU;
    case SDLK_INSERT:
        return KeyCode::KEY_INSERT;
    case SDLK_HOME:
        return KeyCode::KEY_HOME;
    case SDLK_PAGEUP:
        return KeyCode::KEY_PG_UP;
    case SDLK_DELETE:
        return KeyCode::KEY_DELETE;
    case SDLK_END:
        return KeyCode::KEY_END;
    case SDLK_PAGEDOWN:
        return KeyCode::KEY_PG_DOWN;
    case SDLK_LEFT:
        return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT:
        return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP:
        return KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN:
        return KeyCode::KEY_DOWN_ARROW;
    default:
        return KeyCode::KEY_NONE;
    }
}

} // namespace

void SdlInput::setSizes(int windowWidth, int windowHeight, int frameWidth, int frameHeight)
{
    m_frameWidth = static_cast<float>(frameWidth);
    m_frameHeight = static_cast<float>(frameHeight);
    // This is frame pixels per window pixel. An 800-wide window over a 1600-wide frame gives 2, so
    // a click at x 100 lands at 200. A window size of 0 leaves the factor at 1.
    m_toFrameX = windowWidth > 0 ? m_frameWidth / static_cast<float>(windowWidth) : 1.0f;
    m_toFrameY = windowHeight > 0 ? m_frameHeight / static_cast<float>(windowHeight) : 1.0f;
}

void SdlInput::handleEvent(const SDL_Event& event, GLView& view)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        // Touch screens feed us fingers directly; their mouse echo is dropped.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // A press while already down, or a release while already up, is dropped, so the mouse
        // touch never begins twice or ends without having begun.
        if (down == m_mouseDown)
            return;
        m_mouseDown = down;
        m_batch.add(view, down ? TouchBatch::Phase::BEGAN : TouchBatch::Phase::ENDED, kMouseTouchId,
                    static_cast<float>(event.button.x) * m_toFrameX, static_cast<float>(event.button.y) * m_toFrameY);
        return;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return;
        // The pointer is tracked even when no button is held, so a later wheel pinch centres on
        // it.
        m_pointerX = static_cast<float>(event.motion.x) * m_toFrameX;
        m_pointerY = static_cast<float>(event.motion.y) * m_toFrameY;
        if (!m_mouseDown)
            return;
        m_batch.add(view, TouchBatch::Phase::MOVED, kMouseTouchId, static_cast<float>(event.motion.x) * m_toFrameX,
                    static_cast<float>(event.motion.y) * m_toFrameY);
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID)
            return;
        const TouchBatch::Phase phase = event.type == SDL_FINGERDOWN ? TouchBatch::Phase::BEGAN
                                        : event.type == SDL_FINGERUP ? TouchBatch::Phase::ENDED
                                                                     : TouchBatch::Phase::MOVED;
        // Masked so a finger can never take the mouse's id.
        const intptr_t id = static_cast<intptr_t>(event.tfinger.fingerId & INTPTR_MAX);
        // SDL gives finger positions in the 0 to 1 range, so they are scaled by the frame size,
        // not by the window factors.
        m_batch.add(view, phase, id, event.tfinger.x * m_frameWidth, event.tfinger.y * m_frameHeight);
        return;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            // Pending touches go out and the pinch stops before all touches are cancelled, so no
            // finger stays down after the window loses focus.
            flush(view);
            m_mouseDown = false;
            m_pinchFrame = -1;
            view.cancelAllTouches();
        }
        // Minimising is going to the background, restoring coming back.
        else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_minimised)
        {
            // The flag stops repeated minimise events from sending the background call twice. It
            // also makes a restore without an earlier minimise do nothing.
            m_minimised = true;
            if (ApplicationProtocol* app = ApplicationProtocol::getRegisteredInstance())
                app->applicationDidEnterBackground();
        }
        else if ((event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_MAXIMIZED) &&
                 m_minimised)
        {
            m_minimised = false;
            if (ApplicationProtocol* app = ApplicationProtocol::getRegisteredInstance())
                app->applicationWillEnterForeground();
        }
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // While typing, handleTextKey consumes every key except escape and back, including
        // repeats, so those keys never become key events.
        if (m_textInput && handleTextKey(event.key.keysym.sym, event.type == SDL_KEYDOWN))
            return;
        if (event.key.repeat)
            return;
        // Touches collected so far go out before the key event, which keeps input in the order it
        // arrived.
        flush(view);
        dispatchKey(event.key.keysym.sym, event.type == SDL_KEYDOWN);
        return;
    case SDL_TEXTEDITING:
        if (m_textInput)
            m_markedText.assign(event.edit.text, strnlen(event.edit.text, sizeof event.edit.text));
        return;
    case SDL_TEXTINPUT:
        if (m_textInput)
        {
            m_markedText.clear();
            IMEDispatcher::sharedDispatcher()->dispatchInsertText(event.text.text,
                                                                  strnlen(event.text.text, sizeof event.text.text));
        }
        return;
    case SDL_MOUSEWHEEL:
        if (event.wheel.which == SDL_TOUCH_MOUSEID)
            return;
        // A flipped wheel has its sign turned back, so a positive notch count means the same thing
        // on every device.
        startPinch(view, event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
        return;
    case SDL_QUIT:
        // runLoop then runs the quit handler and ends the Director at its next step.
        DirectorCaller::requestQuit();
        return;
    default:
        return;
    }
}

void SdlInput::flush(GLView& view)
{
    // The fingers went down with the wheel event; each later frame moves them, the last lifts them.
    if (m_pinchFrame > 0)
    {
        // Over the later flushes, t runs from 1/(kPinchFrames-1) up to 1. If kPinchFrames were 5,
        // the fingers would be a quarter, a half, three quarters and then all of the way to the
        // target distance, and the last step lifts them.
        const float t = static_cast<float>(m_pinchFrame) / static_cast<float>(kPinchFrames - 1);
        const bool last = m_pinchFrame == kPinchFrames - 1;
        addPinch(view, last ? TouchBatch::Phase::ENDED : TouchBatch::Phase::MOVED,
                 m_pinchFrom + (m_pinchTo - m_pinchFrom) * t);
    }
    // The first flush after the wheel event only moves the counter from 0 to 1. After the last
    // frame the counter returns to -1, which lets startPinch begin a new pinch.
    if (m_pinchFrame >= 0 && ++m_pinchFrame >= kPinchFrames)
        m_pinchFrame = -1;
    m_batch.flush(view);
}

void SdlInput::startPinch(GLView& view, int notches)
{
    // No pinch starts while the mouse touch is down or another pinch is running, so the synthetic
    // fingers never mix with other touches.
    if (notches == 0 || m_mouseDown || m_pinchFrame >= 0)
        return;
    m_pinchFrame = 0;
    m_pinchFrom = kPinchStartDistance;
    // Notches are clamped to the range -4 to 4, so the end distance is the start distance times
    // the notch factor raised to a power in that range.
    m_pinchTo = kPinchStartDistance * std::pow(kPinchNotchFactor, static_cast<float>(std::clamp(notches, -4, 4)));
    // Both fingers stay inside the frame, as real ones would.
    const float half = std::max(m_pinchFrom, m_pinchTo) / 2.0f;
    // The centre is kept at least half of the wider distance from each side of the frame. If the
    // frame is narrower than that distance, the pinch is centred instead.
    m_pinchX = m_frameWidth > 2.0f * half ? std::clamp(m_pointerX, half, m_frameWidth - half) : m_frameWidth / 2.0f;
    m_pinchY = m_pointerY;
    addPinch(view, TouchBatch::Phase::BEGAN, m_pinchFrom);
}

void SdlInput::addPinch(GLView& view, TouchBatch::Phase phase, float distance)
{
    // Both fingers sit on the same row, half the distance to either side of the centre.
    m_batch.add(view, phase, kWheelTouchIds[0], m_pinchX - distance / 2.0f, m_pinchY);
    m_batch.add(view, phase, kWheelTouchIds[1], m_pinchX + distance / 2.0f, m_pinchY);
}

void SdlInput::setTextInputActive(bool active)
{
    if (!active && !m_markedText.empty())
    {
        // Unfinished composition is committed as inserted text when typing stops, so it is not
        // lost.
        const std::string marked = std::move(m_markedText);
        m_markedText.clear();
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(marked.data(), marked.size());
    }
    m_textInput = active;
}

bool SdlInput::handleTextKey(int sdlKey, bool pressed)
{
    if (sdlKey == SDLK_ESCAPE || sdlKey == SDLK_AC_BACK)
        return false;
    // Held keys repeat while typing, as a keyboard's do.
    if (pressed && sdlKey == SDLK_BACKSPACE)
    {
        m_markedText.clear();
        IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    }
    else if (pressed && (sdlKey == SDLK_RETURN || sdlKey == SDLK_KP_ENTER))
        IMEDispatcher::sharedDispatcher()->dispatchInsertText("\n", 1);
    // Every other key, pressed or released, is swallowed while typing.
    return true;
}

void SdlInput::dispatchKey(int sdlKey, bool pressed)
{
    const KeyCode code = keyCodeOf(sdlKey);
    if (code == KeyCode::KEY_NONE)
        return;
    EventKeyboard event(code, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

} // namespace engine
