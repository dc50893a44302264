/*
 * Carries one key transition as a keyboard-type event: a key code from a fixed enumeration and a
 * flag telling press from release. Listeners read both through the getters, and the event holds no
 * other state.
 */
#pragma once

#include "engine/scene/Event.h"

#include <cstdint>

namespace engine
{

/// A key going down or up. Key codes pass through the engine unchanged.
class EventKeyboard : public Event
{
public:
    enum class KeyCode : int32_t
    {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        /// The back key; desktop views map Escape to it.
        KEY_BACK = 6,
        // This is an alias, not a separate value: KEY_ESCAPE compares equal to KEY_BACK, so a
        // switch over KeyCode cannot list both as cases.
        KEY_ESCAPE = KEY_BACK,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_BACK_TAB = 9,
        KEY_RETURN = 10,
        KEY_CAPS_LOCK = 11,
        KEY_SHIFT = 12,
        KEY_CTRL = 13,
        KEY_ALT = 14,
        KEY_MENU = 15,
        KEY_HYPER = 16,
        KEY_INSERT = 17,
        KEY_HOME = 18,
        KEY_PG_UP = 19,
        KEY_DELETE = 20,
        KEY_END = 21,
        KEY_PG_DOWN = 22,
        KEY_LEFT_ARROW = 23,
        KEY_RIGHT_ARROW = 24,
        KEY_UP_ARROW = 25,
        KEY_DOWN_ARROW = 26,
        // Values jump here, so the codes in between have no name, and KEY_ENTER (35) and
        // KEY_RETURN (10) stay distinct codes.
        KEY_ENTER = 35,
        KEY_SPACE = 59,
        // The digits take consecutive values from here, so the underlying value minus 76 gives the
        // digit; for example, KEY_9 is 85.
        KEY_0 = 76,
        KEY_1,
        KEY_2,
        KEY_3,
        KEY_4,
        KEY_5,
        KEY_6,
        KEY_7,
        KEY_8,
        KEY_9,
        // The letters also run consecutively, from KEY_A at 124 to KEY_Z at 149.
        KEY_A = 124,
        KEY_B,
        KEY_C,
        KEY_D,
        KEY_E,
        KEY_F,
        KEY_G,
        KEY_H,
        KEY_I,
        KEY_J,
        KEY_K,
        KEY_L,
        KEY_M,
        KEY_N,
        KEY_O,
        KEY_P,
        KEY_Q,
        KEY_R,
        KEY_S,
        KEY_T,
        KEY_U,
        KEY_V,
        KEY_W,
        KEY_X,
        KEY_Y,
        KEY_Z,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed) : Event(Type::KEYBOARD), m_keyCode(keyCode), m_isPressed(isPressed)
    {
    }
    ~EventKeyboard() override = default;

    KeyCode getKeyCode() const { return m_keyCode; }
    /// True for key down, false for key up.
    bool isPressed() const { return m_isPressed; }

private:
    KeyCode m_keyCode;
    bool m_isPressed;
};

} // namespace engine
