/*
 * Draws and edits an alert's one-line text field. init builds four child layers: border, white
 * box, a scissor-clipped layout that holds the text label, and the caret. Every setter and
 * setContentSize ends in refresh, which lays the layers out again from the content size and
 * rebuilds the label from getDisplayedText. The keyboard is owned through the shared IME
 * dispatcher: attach and detach open or close the GL view's keyboard and refresh, so the caret
 * shows only while this field is attached. insertText and deleteBackward edit m_text byte-wise but
 * always add or remove whole UTF-8 characters.
 */
#include "engine/ui/alerts/AlertTextField.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include <algorithm>
#include <new>

namespace engine
{

namespace
{

const Color4B kBorder(199, 199, 204, 255);
const Color4B kBox(255, 255, 255, 255);
const Color4B kText(20, 20, 20, 255);
const Color4B kPlaceholder(170, 170, 176, 255);
const Color4B kCaret(0, 122, 255, 255);
const char* const kBullet = "\xE2\x80\xA2";

bool isContinuationByte(char byte)
{
    // True for UTF-8 continuation bytes (top bits 10); skipping them leaves one lead byte per
    // character, so a two-byte character counts once.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

void setKeyboard(bool open)
{
    // Does nothing when the director has no GL view.
    if (GLView* view = Director::getInstance()->getOpenGLView())
        view->setIMEKeyboardState(open);
}

} // namespace

AlertTextField* AlertTextField::create()
{
    auto* field = new (std::nothrow) AlertTextField();
    // init runs only when allocation succeeded; finishCreate gets the pointer together with that
    // result.
    return finishCreate(field, field && field->init());
}

bool AlertTextField::init()
{
    if (!Node::init())
        return false;
    m_border = LayerColor::create(kBorder);
    m_box = LayerColor::create(kBox);
    m_clip = ui::Layout::create();
    m_caret = LayerColor::create(kCaret);
    // Any layer that could not be made fails init; refresh returns early while m_box is null,
    // which covers calls made before these layers exist.
    if (!m_border || !m_box || !m_clip || !m_caret)
        return false;
    m_clip->setClippingType(ui::Layout::ClippingType::SCISSOR);
    m_clip->setClippingEnabled(true);
    // Added in drawing order, so the box covers the border's middle, the clipped text sits on the
    // box and the caret is on top.
    addChild(m_border);
    addChild(m_box);
    addChild(m_clip);
    addChild(m_caret);
    return true;
}

AlertTextField::~AlertTextField()
{
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    // Read before removeDelegate, since afterwards this is no longer attached; destroying a field
    // without the keyboard leaves another field's keyboard open.
    const bool attached = dispatcher->getAttachedDelegate() == this;
    dispatcher->removeDelegate(this);
    if (attached)
        setKeyboard(false);
}

void AlertTextField::setText(const std::string& text)
{
    m_text = text;
    refresh();
}

void AlertTextField::setPlaceholder(const std::string& placeholder)
{
    m_placeholder = placeholder;
    refresh();
}

void AlertTextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    refresh();
}

void AlertTextField::setFontSize(float size)
{
    m_fontSize = size;
    refresh();
}

std::string AlertTextField::getDisplayedText() const
{
    // An empty text shows the placeholder, even for secure entry.
    if (m_text.empty())
        return m_placeholder;
    if (!m_secure)
        return m_text;
    std::string bullets;
    // One bullet per character, not per byte: "aé" (three bytes) shows two bullets.
    for (char byte : m_text)
    {
        if (!isContinuationByte(byte))
            bullets += kBullet;
    }
    return bullets;
}

bool AlertTextField::attachWithIME()
{
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    // Read before attaching, so the field that loses the keyboard can be refreshed afterwards.
    IMEDelegate* previous = dispatcher->getAttachedDelegate();
    dispatcher->addDelegate(this);
    if (!dispatcher->attachDelegateWithIME(this))
        return false;
    setKeyboard(true);
    refresh();
    // The field that had the keyboard loses its caret.
    if (auto* field = dynamic_cast<AlertTextField*>(previous); field && field != this)
        field->refresh();
    return true;
}

bool AlertTextField::detachWithIME()
{
    // A field that was not attached returns false without closing the keyboard another field may
    // be using.
    if (!IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this))
        return false;
    setKeyboard(false);
    refresh();
    return true;
}

bool AlertTextField::isAttachedWithIME() const
{
    return IMEDispatcher::sharedDispatcher()->getAttachedDelegate() == this;
}

void AlertTextField::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    refresh();
}

void AlertTextField::insertText(const char* text, size_t length)
{
    const std::string typed(text, length);
    std::u16string checked;
    // The conversion only validates the chunk; if any byte is invalid, none of the chunk is kept.
    if (!StringUtils::UTF8ToUTF16(typed, checked))
    {
        logWarning("AlertTextField: typed text is not UTF-8, %zu bytes dropped", length);
        return;
    }
    // Walks one character at a time: i is its lead byte and end stops just past its continuation
    // bytes.
    for (size_t i = 0; i < typed.size();)
    {
        size_t end = i + 1;
        while (end < typed.size() && isContinuationByte(typed[end]))
            ++end;
        const unsigned char lead = static_cast<unsigned char>(typed[i]);
        if (lead == '\n' || lead == '\r')
        {
            refresh();
            // Holds a reference across onReturn and the forwarding below, which can run after
            // other code has let this field go.
            RefPtr<AlertTextField> keep(this);
            if (onReturn)
                onReturn(this);
            else
                detachWithIME();
            // What follows goes to whichever field has the keyboard now.
            if (end < typed.size())
                IMEDispatcher::sharedDispatcher()->dispatchInsertText(typed.data() + end, typed.size() - end);
            return;
        }
        // Control characters have no place in a one-line field.
        const bool printable = lead >= 0x20 && lead != 0x7F;
        // Stops at the first character that would pass kMaxTextBytes and drops everything after
        // it, a later Return included: with 1023 bytes stored, a two-byte character ends the loop.
        if (printable && m_text.size() + (end - i) > kMaxTextBytes)
            break;
        if (printable)
            m_text.append(typed, i, end - i);
        i = end;
    }
    refresh();
}

void AlertTextField::deleteBackward()
{
    if (m_text.empty())
        return;
    // Strips trailing continuation bytes, then the lead byte, so a multi-byte character goes in
    // one call.
    while (!m_text.empty() && isContinuationByte(m_text.back()))
        m_text.pop_back();
    if (!m_text.empty())
        m_text.pop_back();
    refresh();
}

// Keyboard show and hide notifications are ignored; the layout does not move for the keyboard.
void AlertTextField::keyboardWillShow(IMEKeyboardNotificationInfo&) {}

void AlertTextField::keyboardDidShow(IMEKeyboardNotificationInfo&) {}

void AlertTextField::keyboardWillHide(IMEKeyboardNotificationInfo&) {}

void AlertTextField::keyboardDidHide(IMEKeyboardNotificationInfo&) {}

void AlertTextField::refresh()
{
    if (!m_box)
        return;
    const Size& size = getContentSize();
    // Border thickness grows with height: 30 points gives 1, 60 gives 2; pad is a quarter of the
    // height, 7.5 at 30.
    const float line = std::max(1.0f, size.height / 30.0f);
    const float pad = size.height / 4.0f;
    m_border->setContentSize(size);
    m_box->setPosition(Vec2(line, line));
    // The box is inset by the border thickness on each side, so the border shows only as a frame.
    m_box->setContentSize(Size(std::max(0.0f, size.width - 2 * line), std::max(0.0f, size.height - 2 * line)));
    const Size clip(std::max(0.0f, size.width - 2 * pad), size.height);
    m_clip->setPosition(Vec2(pad, 0.0f));
    m_clip->setContentSize(clip);

    if (m_label)
    {
        // The label is rebuilt on every refresh, not updated in place.
        m_label->removeFromParent();
        m_label = nullptr;
    }
    const std::string shown = getDisplayedText();
    if (!shown.empty())
        m_label = DVLAlertController::createLabel(shown, m_fontSize, 0.0f, m_text.empty() ? kPlaceholder : kText);
    float textWidth = 0.0f;
    if (m_label)
    {
        textWidth = m_label->getContentSize().width;
        // A text longer than the box shows its end, where typing goes on.
        const bool overflows = textWidth > clip.width;
        // Example: clip width 200 and text width 260 anchors the label's right edge at 200, so the
        // first 60 points are cut off.
        m_label->setAnchorPoint(Vec2(overflows ? 1.0f : 0.0f, 0.5f));
        m_label->setPosition(Vec2(overflows ? clip.width : 0.0f, size.height / 2));
        m_clip->addChild(m_label);
    }
    // The caret sits after the text, capped at the clip's right edge; while the placeholder shows
    // it stays at the start.
    const float caretX = m_text.empty() ? 0.0f : std::min(textWidth, clip.width);
    m_caret->setVisible(isAttachedWithIME());
    // 60% of the height, starting 20% up, so the caret is centred vertically.
    m_caret->setContentSize(Size(std::max(1.0f, 2 * line), size.height * 0.6f));
    m_caret->setPosition(Vec2(pad + caretX, size.height * 0.2f));
}

} // namespace engine
