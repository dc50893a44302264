#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <string>
#include <vector>

namespace engine
{

class DVLAlertAction;
class EventListener;
class Label;
struct Color4B;
class MenuItem;
class Node;
class Touch;

/// An alert or action sheet drawn by the engine: a modal layer in the
/// Director's notification node (dim, panel, title, message, one button per
/// action). While shown it takes every touch before the scene and the back
/// key runs the cancel action; DVLAlertManager keeps it alive until a button
/// dismisses it. Main thread only.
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
    /// Stored only: the engine's alerts have no text entry.
    void setAlertViewStyle(int style) { m_alertViewStyle = style; }
    /// Empty for an alert, null for an action sheet (there is no text entry).
    const std::vector<std::string>* textFields() const;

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

    std::string m_title;
    std::string m_message;
    int m_preferredStyle = STYLE_ALERT;
    int m_alertViewStyle = 0;
    std::vector<RefPtr<DVLAlertAction>> m_actions;
    RefPtr<Node> m_layer;
    std::vector<MenuItem*> m_buttons; // children of m_layer, by action index
    RefPtr<EventListener> m_touchListener;
    RefPtr<EventListener> m_keyListener;
    int m_trackedButton = -1;
};

} // namespace engine
