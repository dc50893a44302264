#pragma once

#include "engine/core/Rect.h"

#include <cstddef>

namespace engine
{

/// What the platform view reports about the on-screen keyboard.
struct IMEKeyboardNotificationInfo
{
    Rect begin;            // keyboard frame before the animation
    Rect end;              // keyboard frame after it
    float duration = 0.0f; // animation duration, seconds
};

/// A receiver of text input: a text field.
class IMEDelegate
{
public:
    virtual ~IMEDelegate() = default;

    /// `text` holds `length` UTF-8 bytes, not terminated.
    virtual void insertText(const char* text, size_t length) = 0;
    virtual void deleteBackward() = 0;
    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) = 0;
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) = 0;
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) = 0;
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) = 0;
};

/// Passes text input and keyboard notifications from the platform view to the
/// registered delegates. Text goes to the one delegate attached to the keyboard;
/// keyboard notifications go to every registered delegate in registration order.
///
/// Engine thread only. Delegates are borrowed: a delegate removes itself before it dies.
class IMEDispatcher
{
public:
    /// The process-wide dispatcher, created on first use, destroyed at exit.
    static IMEDispatcher* sharedDispatcher();

    /// Registers `delegate` (once; null is ignored).
    void addDelegate(IMEDelegate* delegate);
    /// Unregisters `delegate`, detaching it from the keyboard first.
    void removeDelegate(IMEDelegate* delegate);
    /// Attaches a registered delegate to the keyboard; false for an unregistered one.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    /// Detaches `delegate` when it is the attached one; false otherwise.
    bool detachDelegateWithIME(IMEDelegate* delegate);
    /// The delegate that receives typed text; null when none is attached.
    IMEDelegate* getAttachedDelegate() const;

    /// Ignored for null text, zero length or no attached delegate.
    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    ~IMEDispatcher();
    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

private:
    IMEDispatcher();

    struct Impl;
    Impl* m_impl;
};

} // namespace engine
