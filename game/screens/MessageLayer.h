#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/scene/Layer.h"

namespace engine
{
class Menu;
class MenuItemSprite;
class Sprite;
} // namespace engine

/// The message box of the raising screens. One int, the message type, picks
/// panel, text, picture and buttons:
///   0-3 fixed notices, 4-799 an empty notice (OK);
///   800-899 the video offer, 900 + n aquarium n, 1000 + n item n in the shop
///   (yes, stop); 2000 + n the share reward of item n (OK).
/// The buttons find their opener by asking which screen is live (PopupOpeners)
/// and hand the closing back to it; the popup never removes itself. The
/// first yes or stop tap disables the buttons, so a second tap cannot save
/// or change the screen again.
///
/// One message at a time: `getInstance` is the live one (from construction
/// to destruction). Main thread only.
class MessageLayer : public engine::Layer, public engine::LiveInstance<MessageLayer>
{
public:
    /// `data` points to an int holding the type. Autoreleased; null on failure.
    static MessageLayer* create(void* data);

    ~MessageLayer() override;

    bool init() override;
    virtual bool init(void* data);

    void onEnter() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual int getMsgType() const { return m_msgType; }
    virtual void setMsgType(int type) { m_msgType = type; }

    void yesTapped(engine::Ref* sender);
    void noTapped(engine::Ref* sender);

    /// The text of a type (before any name is filled in for 900 + n,
    /// 1000 + n and 2000 + n, which `textOf` does).
    static std::string textOf(int type);
    engine::Menu* getButtons() const { return m_buttons; }

protected:
    MessageLayer();

private:
    /// Yes and stop side by side, or one OK, at the foot of `panel`; the leftmost button.
    engine::MenuItemSprite* addButtons(engine::Sprite* panel, bool yesAndStop);
    void goToShop();
    /// The panel where its type puts it, raised where its foot would run into the tabs of the footer under it.
    void placePanel();

    int m_msgType = 0;
    engine::Sprite* m_panel = nullptr;
    engine::Menu* m_buttons = nullptr;
};
