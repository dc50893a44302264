#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <functional>
#include <string>
#include <vector>

namespace engine
{

class AlertTextField;
class DVLAlertAction;
class EventListener;
class Label;
struct Color4B;
class MenuItem;
class Node;
class Touch;

/// An alert or action sheet drawn by the engine: a modal layer in the
/// Director's notification node (dim, panel, title, message, the text fields
/// of an alert, one button per action). While shown it takes every touch
/// before the scene and the back key runs the cancel action; DVLAlertManager
/// keeps it alive until a button dismisses it.
///
/// An alert's text fields come from its text-entry style (first) and from
/// addTextFieldWithConfigurationHandler (after them). When the alert shows,
/// its first field takes the keyboard; tapping a field gives it the keyboard,
/// Return moves on to the next field (the last one gives the keyboard up),
/// and dismissing closes the keyboard. Action handlers read the typed text
/// from textFields(). Main thread only.
class DVLAlertController : public Ref
{
public:
    enum Style
    {
        STYLE_ALERT = 0,
        STYLE_ACTION_SHEET = 1,
    };

    /// Autoreleased, with no actions yet.
    static DVLAlertController* alertControllerWithTitle(const std::string& title, const std::string& message,
                                                        int preferredStyle);
    /// Shows an alert with one "OK" action that runs nothing; returns it.
    static DVLAlertController* presentSimpleAlertControllerWithTitle(const std::string& title,
                                                                     const std::string& message);

    /// Font of every text of the alerts shown afterwards: a ".ttf" path or a
    /// system font name.
    static void setFont(const std::string& font);
    static const std::string& getFont();
    /// A label in that font, centred within `width` (0: one line), anchored
    /// at its top centre; null (logged once) when the font cannot draw. Also
    /// used by the engine-drawn pages that show alerts.
    static Label* createLabel(const std::string& text, float size, float width, const Color4B& color);

    ~DVLAlertController() override;

    const std::string& getTitle() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    /// Not shown by action sheets.
    const std::string& getMessage() const { return m_message; }
    void setMessage(const std::string& message) { m_message = message; }
    int getPreferredStyle() const { return m_preferredStyle; }
    int getAlertViewStyle() const { return m_alertViewStyle; }
    /// Text-entry style of an alert: 0 none, 1 one secure field, 2 one plain
    /// field, 3 a login field and a secure password field. Replaces the
    /// fields an earlier style made; fields added by handler stay. Another
    /// value is stored and makes no field; an action sheet stores it only.
    /// Takes effect when the alert is next shown.
    void setAlertViewStyle(int style);
    /// The text fields of an alert, in order (empty without any); null for an
    /// action sheet, which has no text entry.
    const std::vector<RefPtr<AlertTextField>>* textFields() const;
    /// Adds a text field to an alert after the others and hands it to
    /// `handler` (which may be empty) to set up; returns it. An action sheet
    /// takes no field: logged, null.
    AlertTextField* addTextFieldWithConfigurationHandler(const std::function<void(AlertTextField* field)>& handler);

    const std::vector<RefPtr<DVLAlertAction>>& actions() const { return m_actions; }
    /// Appends a button; a button's index is its action's index.
    void addAction(DVLAlertAction* action);
    /// Index of the first cancel-style action, -1 without one.
    int cancelButtonIndex() const;
    /// Action indices in the order the buttons stand, top first: list order,
    /// an action sheet's cancel last.
    std::vector<int> buttonOrder() const;

    /// Builds the layer into the notification node and hands the controller to the manager.
    void present();
    bool isPresented() const { return m_layer.get() != nullptr; }
    /// The shown layer (null when not shown) and the button of an action, for tests and scripts.
    Node* getLayer() const { return m_layer.get(); }
    Node* getButton(int actionIndex) const;

    /// Runs the action at `index`, when there is one, and dismisses the alert.
    void clickedButtonAtIndex(int index);
    /// Runs the cancel action, when there is one, and dismisses; false without one.
    bool cancel();

private:
    DVLAlertController() = default;

    void buildLayer();
    void dismiss();
    int buttonAt(Touch* touch) const;
    int textFieldAt(Touch* touch) const;
    void chainTextFields();

    std::string m_title;
    std::string m_message;
    int m_preferredStyle = STYLE_ALERT;
    int m_alertViewStyle = 0;
    std::vector<RefPtr<DVLAlertAction>> m_actions;
    std::vector<RefPtr<AlertTextField>> m_textFields;
    size_t m_styleFieldCount = 0; // the first fields, made by the text-entry style
    RefPtr<Node> m_layer;
    std::vector<MenuItem*> m_buttons; // children of m_layer, by action index
    RefPtr<EventListener> m_touchListener;
    RefPtr<EventListener> m_keyListener;
    int m_trackedButton = -1;
};

} // namespace engine
