/*
 * Builds and runs a modal alert or action sheet. The caller creates a controller, adds actions and
 * text fields (or preset fields through setAlertViewStyle), then calls present. present builds a
 * dimmed full-screen layer with a panel of title, message, fields and buttons under the director's
 * notification node, adds touch and back-key listeners at a fixed priority and registers with the
 * alert manager. Buttons are highlighted and activated by hand from the touch listener. A tapped
 * button or the back key runs the action's handler through clickedButtonAtIndex, then dismiss
 * removes the listeners, takes the keyboard from the fields and removes the layer.
 */
#include "engine/ui/alerts/DVLAlertController.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Touch.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/alerts/AlertTextField.h"
#include "engine/ui/alerts/DVLAlertAction.h"
#include "engine/ui/alerts/DVLAlertManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

namespace engine
{

namespace
{

const Color4B kDim(0, 0, 0, 102);
const Color4B kPanel(242, 242, 242, 255);
const Color4B kButton(252, 252, 252, 255);
const Color4B kButtonPressed(214, 214, 214, 255);
const Color4B kTextColour(20, 20, 20, 255);
const Color4B kActionText(0, 122, 255, 255);
const Color4B kDestructiveText(255, 59, 48, 255);

// Fixed listener priorities below every scene listener; a newer alert goes first.
constexpr int kFirstPriority = -100000;
// Counts every present call and is never lowered, so each alert gets a higher z-order and a lower,
// earlier listener priority than any shown before it.
int s_shownCount = 0;

// A function-local static shared by all alerts; setFont affects only labels created afterwards.
std::string& fontSetting()
{
    static std::string font = "DejaVu Sans";
    return font;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

DVLAlertController* DVLAlertController::alertControllerWithTitle(const std::string& title, const std::string& message,
                                                                 int preferredStyle)
{
    auto* controller = new (std::nothrow) DVLAlertController();
    if (!controller)
        return nullptr;
    controller->m_title = title;
    controller->m_message = message;
    controller->m_preferredStyle = preferredStyle;
    return finishCreate(controller, true);
}

DVLAlertController* DVLAlertController::presentSimpleAlertControllerWithTitle(const std::string& title,
                                                                              const std::string& message)
{
    DVLAlertController* controller = alertControllerWithTitle(title, message, STYLE_ALERT);
    if (!controller)
        return nullptr;
    controller->addAction(DVLAlertAction::actionWithTitle("OK", DVLAlertAction::STYLE_DEFAULT, nullptr));
    controller->present();
    return controller;
}

Label* DVLAlertController::createLabel(const std::string& text, float size, float width, const Color4B& color)
{
    // Rounded, and at least 1: 12.6 gives 13, 0.3 gives 1.
    const float fontSize = std::max(1.0f, std::round(size));
    const std::string& font = fontSetting();
    // A .ttf or .otf name is loaded as a font file; any other name is asked of the system fonts.
    Label* label = endsWith(font, ".ttf") || endsWith(font, ".otf")
                       ? Label::createWithTTF(text, font, fontSize, Size(width, 0.0f), TextHAlignment::CENTER)
                       : Label::createWithSystemFont(text, font, fontSize, Size(width, 0.0f), TextHAlignment::CENTER);
    if (!label)
    {
        // Keyed, so a font that cannot draw is reported once rather than for every label.
        logOnce("DVLAlertController.font", LogLevel::Warning, "Alert: cannot draw text with font \"%s\"", font.c_str());
        return nullptr;
    }
    label->setTextColor(color);
    // Anchored at the top centre, so buildLayer places texts by their top edge.
    label->setAnchorPoint(Vec2(0.5f, 1.0f));
    return label;
}

void DVLAlertController::setFont(const std::string& font)
{
    fontSetting() = font;
}

const std::string& DVLAlertController::getFont()
{
    return fontSetting();
}

DVLAlertController::~DVLAlertController() = default;

void DVLAlertController::setAlertViewStyle(int style)
{
    m_alertViewStyle = style;
    // An action sheet keeps the style number but gets no fields.
    if (m_preferredStyle == STYLE_ACTION_SHEET)
        return;
    // Removes only the fields an earlier call made, which sit at the front, and keeps fields added
    // by addTextFieldWithConfigurationHandler: style 3 followed by style 1 replaces two preset
    // fields with one.
    m_textFields.erase(m_textFields.begin(), m_textFields.begin() + static_cast<std::ptrdiff_t>(m_styleFieldCount));
    std::vector<RefPtr<AlertTextField>> made;
    auto make = [&made](bool secure, const char* placeholder)
    {
        if (AlertTextField* field = AlertTextField::create())
        {
            field->setSecureTextEntry(secure);
            field->setPlaceholder(placeholder);
            made.emplace_back(field);
        }
    };
    // Style 1 makes one secure field, 2 one plain field, 3 a login and a password field; any other
    // number makes none.
    switch (style)
    {
    case 1:
        make(true, "");
        break;
    case 2:
        make(false, "");
        break;
    case 3:
        make(false, "Login");
        make(true, "Password");
        break;
    default:
        break;
    }
    // Remembered so the next call knows how many front fields to replace.
    m_styleFieldCount = made.size();
    m_textFields.insert(m_textFields.begin(), made.begin(), made.end());
}

const std::vector<RefPtr<AlertTextField>>* DVLAlertController::textFields() const
{
    // An action sheet has no fields, so it returns null rather than an empty list.
    return m_preferredStyle == STYLE_ACTION_SHEET ? nullptr : &m_textFields;
}

AlertTextField*
DVLAlertController::addTextFieldWithConfigurationHandler(const std::function<void(AlertTextField* field)>& handler)
{
    if (m_preferredStyle == STYLE_ACTION_SHEET)
    {
        logWarning("Alert: action sheet \"%s\" takes no text field", m_title.c_str());
        return nullptr;
    }
    AlertTextField* field = AlertTextField::create();
    if (!field)
        return nullptr;
    // Stored after any preset fields, before the handler runs, so the field is kept even if the
    // handler does nothing.
    m_textFields.emplace_back(field);
    if (handler)
        handler(field);
    return field;
}

void DVLAlertController::addAction(DVLAlertAction* action)
{
    if (!action)
        return;
    m_actions.emplace_back(action);
}

int DVLAlertController::cancelButtonIndex() const
{
    // The first cancel-style action wins; -1 when there is none, in which case cancel does
    // nothing.
    for (size_t i = 0; i < m_actions.size(); ++i)
    {
        if (m_actions[i]->getStyle() == DVLAlertAction::STYLE_CANCEL)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<int> DVLAlertController::buttonOrder() const
{
    std::vector<int> order;
    for (size_t i = 0; i < m_actions.size(); ++i)
        order.push_back(static_cast<int>(i));
    if (m_preferredStyle == STYLE_ACTION_SHEET)
    {
        // On an action sheet cancel actions move to the bottom and the others keep their order:
        // actions [Cancel, A, B] give order [1, 2, 0].
        std::stable_partition(
            order.begin(), order.end(),
            [this](int index)
            { return m_actions[static_cast<size_t>(index)]->getStyle() != DVLAlertAction::STYLE_CANCEL; });
    }
    return order;
}

Node* DVLAlertController::getButton(int actionIndex) const
{
    // Out of range, including -1 for no button, gives null, which the touch handlers rely on.
    if (actionIndex < 0 || static_cast<size_t>(actionIndex) >= m_buttons.size())
        return nullptr;
    return m_buttons[static_cast<size_t>(actionIndex)];
}

void DVLAlertController::present()
{
    // A second present is ignored until dismiss has run.
    if (isPresented())
        return;
    buildLayer();
    // The z-order and priority come from the shown count, so a newer alert draws above and hears
    // touches before older ones.
    Director::getInstance()->getOrCreateNotificationNode()->addChild(m_layer.get(), s_shownCount);
    const int priority = kFirstPriority - s_shownCount;
    ++s_shownCount;

    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](Touch* touch, Event*)
    {
        // A touch on a field gives it the keyboard; the same touch is still checked against the
        // buttons.
        const int field = textFieldAt(touch);
        if (field >= 0)
            m_textFields[static_cast<size_t>(field)]->attachWithIME();
        m_trackedButton = buttonAt(touch);
        if (MenuItem* button = static_cast<MenuItem*>(getButton(m_trackedButton)))
            button->selected();
        return true; // modal: nothing below sees the touch
    };
    touches->onTouchMoved = [this](Touch* touch, Event*)
    {
        if (MenuItem* button = static_cast<MenuItem*>(getButton(m_trackedButton)))
        {
            // The highlight follows the finger in and out of the button it started on.
            if (buttonAt(touch) == m_trackedButton)
                button->selected();
            else
                button->unselected();
        }
    };
    touches->onTouchEnded = [this](Touch* touch, Event*)
    {
        // Cleared before activate, since the callback can dismiss the alert.
        const int tracked = std::exchange(m_trackedButton, -1);
        // The button goes away with the alert while its callback runs.
        RefPtr<MenuItem> button(static_cast<MenuItem*>(getButton(tracked)));
        if (!button)
            return;
        button->unselected();
        // Activates only when the touch ends over the button it began on.
        if (buttonAt(touch) == tracked)
            button->activate();
    };
    touches->onTouchCancelled = [this](Touch*, Event*)
    {
        if (MenuItem* button = static_cast<MenuItem*>(getButton(std::exchange(m_trackedButton, -1))))
            button->unselected();
    };

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [](EventKeyboard::KeyCode code, Event* event)
    {
        // The back key press is stopped here too, so listeners below never see either half of it;
        // an alert with no cancel action stays open.
        if (code == EventKeyboard::KeyCode::KEY_BACK)
            event->stopPropagation();
    };
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* event)
    {
        if (code != EventKeyboard::KeyCode::KEY_BACK)
            return;
        event->stopPropagation();
        cancel();
    };

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(touches, priority);
    dispatcher->addEventListenerWithFixedPriority(keys, priority);
    // Kept so dismiss can remove exactly these listeners.
    m_touchListener.reset(touches);
    m_keyListener.reset(keys);
    DVLAlertManager::sharedManager()->add(this);
    // The first field gets the keyboard as soon as the alert shows.
    if (!m_textFields.empty())
        m_textFields.front()->attachWithIME();
}

void DVLAlertController::chainTextFields()
{
    for (size_t i = 0; i < m_textFields.size(); ++i)
    {
        if (i + 1 < m_textFields.size())
        {
            AlertTextField* next = m_textFields[i + 1].get();
            // Return in a field moves the keyboard to the next one; the last field has no
            // onReturn, so Return there gives the keyboard up.
            m_textFields[i]->onReturn = [next](AlertTextField*) { next->attachWithIME(); };
        }
        else
        {
            m_textFields[i]->onReturn = nullptr;
        }
    }
}

void DVLAlertController::buildLayer()
{
    const Size win = Director::getInstance()->getWinSize();
    // Laid out for a 320-point-wide screen and scaled to this one.
    const float unit = win.width / 320.0f;
    // Example: a 640-point-wide screen gives unit 2, a 540-point panel, 24-point padding and
    // 88-point buttons.
    const float panelWidth = 270.0f * unit;
    const float pad = 12.0f * unit;
    const float buttonHeight = 44.0f * unit;
    // Separator lines are at least one point thick.
    const float gap = std::max(1.0f, std::round(unit));
    const bool sheet = m_preferredStyle == STYLE_ACTION_SHEET;

    std::vector<Label*> texts;
    if (Label* title =
            m_title.empty() ? nullptr : createLabel(m_title, 17.0f * unit, panelWidth - 2 * pad, kTextColour))
        texts.push_back(title);
    // An action sheet shows only its title, never the message.
    if (!sheet && !m_message.empty())
    {
        if (Label* message = createLabel(m_message, 13.0f * unit, panelWidth - 2 * pad, kTextColour))
            texts.push_back(message);
    }
    float textHeight = 0.0f;
    for (Label* text : texts)
        textHeight += text->getContentSize().height + pad / 2;
    // Padding is added only when there is some text, so an alert without title and message starts
    // directly with fields or buttons.
    const float textBlock = texts.empty() ? 0.0f : textHeight + 1.5f * pad;
    const bool fields = !sheet && !m_textFields.empty();
    const float fieldHeight = 30.0f * unit;
    const float fieldGap = pad / 2;
    // Example: two fields at unit 1 take 2 × (30 + 6) + 6 = 78 points.
    const float fieldBlock =
        fields ? static_cast<float>(m_textFields.size()) * (fieldHeight + fieldGap) + fieldGap : 0.0f;
    const float panelHeight = textBlock + fieldBlock + static_cast<float>(m_actions.size()) * (buttonHeight + gap);

    auto* layer = LayerColor::create(kDim, win.width, win.height);
    auto* panel = LayerColor::create(kPanel, panelWidth, panelHeight);
    // A sheet sits one padding above the bottom edge; an alert is centred.
    panel->setPosition(Vec2((win.width - panelWidth) / 2, sheet ? pad : (win.height - panelHeight) / 2));
    layer->addChild(panel);

    float top = panelHeight - pad;
    for (Label* text : texts)
    {
        text->setPosition(Vec2(panelWidth / 2, top));
        panel->addChild(text);
        top -= text->getContentSize().height + pad / 2;
    }

    // Fields are stacked downward from just below the text block.
    float fieldTop = panelHeight - textBlock - fieldGap;
    for (size_t i = 0; fields && i < m_textFields.size(); ++i)
    {
        AlertTextField* field = m_textFields[i].get();
        // A field shown before keeps its text; it moves to the new panel.
        field->removeFromParent();
        field->setFontSize(std::max(1.0f, std::round(13.0f * unit)));
        field->setContentSize(Size(panelWidth - 2 * pad, fieldHeight));
        field->setPosition(Vec2(pad, fieldTop - fieldHeight));
        panel->addChild(field);
        fieldTop -= fieldHeight + fieldGap;
    }
    if (fields)
        chainTextFields();

    // Indexed by action index, not display order, so getButton and clickedButtonAtIndex agree with
    // m_actions.
    m_buttons.assign(m_actions.size(), nullptr);
    // Buttons stack downward in buttonOrder below the fields, each with a gap line above it.
    float buttonTop = panelHeight - textBlock - fieldBlock;
    for (int index : buttonOrder())
    {
        const DVLAlertAction* action = m_actions[static_cast<size_t>(index)].get();
        auto* button = MenuItemSprite::create(LayerColor::create(kButton, panelWidth, buttonHeight),
                                              LayerColor::create(kButtonPressed, panelWidth, buttonHeight),
                                              [this, index](Ref*) { clickedButtonAtIndex(index); });
        button->setAnchorPoint(Vec2::ZERO);
        button->setPosition(Vec2(0.0f, buttonTop - gap - buttonHeight));
        const Color4B color = action->getStyle() == DVLAlertAction::STYLE_DESTRUCTIVE ? kDestructiveText : kActionText;
        if (Label* text = createLabel(action->getTitle(), 17.0f * unit, panelWidth - 2 * pad, color))
        {
            text->setAnchorPoint(Vec2(0.5f, 0.5f));
            text->setPosition(Vec2(panelWidth / 2, buttonHeight / 2));
            // Z-order 1 keeps the title above the button's normal and pressed layers.
            button->addChild(text, 1);
        }
        panel->addChild(button);
        m_buttons[static_cast<size_t>(index)] = button;
        buttonTop -= gap + buttonHeight;
    }
    // The controller keeps the layer until dismiss removes it.
    m_layer.reset(layer);
}

int DVLAlertController::textFieldAt(Touch* touch) const
{
    for (size_t i = 0; i < m_textFields.size(); ++i)
    {
        const Node* field = m_textFields[i].get();
        // Fields not placed in a panel, such as those of an action sheet, are skipped.
        if (!field->getParent())
            continue;
        // Hit-tested in the field's own space against its content size.
        const Vec2 local = field->convertToNodeSpace(touch->getLocation());
        const Size& size = field->getContentSize();
        if (local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height)
            return static_cast<int>(i);
    }
    return -1;
}

int DVLAlertController::buttonAt(Touch* touch) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
    {
        const Node* button = m_buttons[i];
        // Same test as for fields; every entry is set by buildLayer before touches arrive.
        const Vec2 local = button->convertToNodeSpace(touch->getLocation());
        const Size& size = button->getContentSize();
        if (local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height)
            return static_cast<int>(i);
    }
    return -1;
}

void DVLAlertController::clickedButtonAtIndex(int index)
{
    // Held across the handler and dismiss, since dismiss removes the controller from the alert
    // manager.
    RefPtr<DVLAlertController> keep(this);
    if (index >= 0 && static_cast<size_t>(index) < m_actions.size())
    {
        // The action is held too, in case its handler changes the action list.
        RefPtr<DVLAlertAction> action = m_actions[static_cast<size_t>(index)];
        if (action->getHandler())
            action->getHandler()(action.get());
    }
    // Dismisses even when the action has no handler.
    dismiss();
}

bool DVLAlertController::cancel()
{
    const int index = cancelButtonIndex();
    if (index < 0)
        return false;
    clickedButtonAtIndex(index);
    return true;
}

void DVLAlertController::dismiss()
{
    // Safe to call twice; only the first call after present does anything.
    if (!isPresented())
        return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->removeEventListener(m_touchListener.get());
    dispatcher->removeEventListener(m_keyListener.get());
    m_touchListener.reset();
    m_keyListener.reset();
    // Cleared so getButton returns null for touches that arrive after dismiss.
    m_buttons.clear();
    m_trackedButton = -1;
    for (const RefPtr<AlertTextField>& field : m_textFields)
    {
        // Detaching closes the keyboard only for the field that had it.
        field->detachWithIME();
        field->onReturn = nullptr;
        // Fields outlive the alert in m_textFields, so a later present moves them into a new panel
        // with their text.
        field->removeFromParent();
    }
    m_layer->removeFromParent();
    m_layer.reset();
    // Registration ends last, after all the alert's scene objects are gone.
    DVLAlertManager::sharedManager()->remove(this);
}

} // namespace engine
