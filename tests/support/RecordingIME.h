#pragma once

#include "engine/core/IMEDispatcher.h"

#include <string>
#include <vector>

namespace test
{

/// A text field stand-in: registered with the text-input dispatcher and
/// attached to the keyboard while it lives, it writes down what reaches it
/// ("text:abc", "delete", "will-show", "did-show", "will-hide", "did-hide").
class RecordingIME : public engine::IMEDelegate
{
public:
    RecordingIME()
    {
        engine::IMEDispatcher::sharedDispatcher()->addDelegate(this);
        engine::IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
    }
    ~RecordingIME() override { engine::IMEDispatcher::sharedDispatcher()->removeDelegate(this); }
    RecordingIME(const RecordingIME&) = delete;
    RecordingIME& operator=(const RecordingIME&) = delete;

    void insertText(const char* text, size_t length) override { heard.push_back("text:" + std::string(text, length)); }
    void deleteBackward() override { heard.push_back("delete"); }
    void keyboardWillShow(engine::IMEKeyboardNotificationInfo&) override { heard.push_back("will-show"); }
    void keyboardDidShow(engine::IMEKeyboardNotificationInfo&) override { heard.push_back("did-show"); }
    void keyboardWillHide(engine::IMEKeyboardNotificationInfo&) override { heard.push_back("will-hide"); }
    void keyboardDidHide(engine::IMEKeyboardNotificationInfo&) override { heard.push_back("did-hide"); }

    std::vector<std::string> heard;
};

} // namespace test
