#pragma once

#include "engine/core/IMEDispatcher.h"
#include "engine/scene/Node.h"

#include <cstddef>
#include <functional>
#include <string>

namespace engine
{

class Label;
class LayerColor;

namespace ui
{
class Layout;
}

/// A one-line text field of an alert, drawn by the engine: a bordered white
/// box showing the text (a bullet per character for secure entry, the
/// placeholder in grey while empty), cut to the box and scrolled to its end,
/// with a caret while it has the keyboard.
///
/// It types through the text-input dispatcher: attachWithIME gives it the
/// keyboard (opening the GL view's keyboard), and the text and deletes the
/// platform sends then reach it. Return (a line feed) runs onReturn, or
/// without one gives the keyboard up. Main thread only.
class AlertTextField : public Node, public IMEDelegate
{
public:
    /// The longest text kept, in bytes; further typing is dropped.
    static constexpr size_t kMaxTextBytes = 1024;

    /// Autoreleased; null when allocation fails.
    static AlertTextField* create();
    ~AlertTextField() override;

    const std::string& getText() const { return m_text; }
    /// Replaces the text (not checked: callers pass UTF-8).
    void setText(const std::string& text);
    const std::string& getPlaceholder() const { return m_placeholder; }
    void setPlaceholder(const std::string& placeholder);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    /// Text size in points.
    void setFontSize(float size);
    /// What the box shows: the text, bullets for secure entry, or the placeholder.
    std::string getDisplayedText() const;

    /// Takes the keyboard (from any other field); false when it cannot.
    bool attachWithIME();
    /// Gives the keyboard up and closes it; false when this field did not have it.
    bool detachWithIME();
    bool isAttachedWithIME() const;

    /// Runs on Return instead of giving the keyboard up (an alert moves on to its next field).
    std::function<void(AlertTextField* field)> onReturn;

    void setContentSize(const Size& size) override;

    // IMEDelegate
    /// Keeps printable UTF-8 characters up to kMaxTextBytes; a line feed or
    /// carriage return is Return, and the text after it goes to the field
    /// that has the keyboard then. Text that is not UTF-8 is dropped with a
    /// warning.
    void insertText(const char* text, size_t length) override;
    /// Removes the last character (all of its bytes).
    void deleteBackward() override;
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

protected:
    AlertTextField() = default;
    bool init() override;

private:
    void refresh();

    std::string m_text;
    std::string m_placeholder;
    bool m_secure = false;
    float m_fontSize = 13.0f;
    LayerColor* m_border = nullptr;
    LayerColor* m_box = nullptr;
    ui::Layout* m_clip = nullptr;
    Label* m_label = nullptr;
    LayerColor* m_caret = nullptr;
};

} // namespace engine
