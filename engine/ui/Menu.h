#pragma once

#include "engine/core/Vector.h"
#include "engine/scene/Layer.h"

#include <string>

namespace engine
{

class Camera;
class MenuItem;

/// A layer of MenuItems that turns a one-finger tap into the tapped item's
/// activation. One touch is tracked at a time and a claimed touch is
/// swallowed. The item under the finger is selected while tracked and
/// activated when the finger lifts on it, unless the menu was disabled
/// meanwhile (popups disable the menus beneath them). Main thread only.
class Menu : public Layer
{
public:
    enum class State
    {
        WAITING,
        TRACKING_TOUCH,
    };

    static Menu* create();
    /// The items of a null-terminated list.
    static Menu* create(MenuItem* item, ...);
    /// Null when allocation or init fails.
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    ~Menu() override;

    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& items);

    std::string getDescription() const override;

    virtual bool isEnabled() const { return m_enabled; }
    /// Only stores the flag; a disabled menu claims no touch, and a touch it
    /// tracks ends without activating.
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    /// The last visible, enabled item child hit by the touch through `camera`, or null.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    /// Stacks the children in a column centred on the origin, first on top.
    void alignItemsVerticallyWithPadding(float padding);
    /// Lines the children up in a row centred on the origin, first leftmost.
    void alignItemsHorizontallyWithPadding(float padding);

    State getState() const { return m_state; }
    MenuItem* getSelectedItem() const { return m_selectedItem; }

    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return false; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    Menu() = default;

private:
    bool m_enabled = false;
    State m_state = State::WAITING;
    MenuItem* m_selectedItem = nullptr;
    const Camera* m_selectedWithCamera = nullptr;
};

} // namespace engine
