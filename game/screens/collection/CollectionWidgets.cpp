/*
 * Builds the widgets shared by the collection and settings screens and places the common ones
 * against the window size. Each builder tries the real asset first; on failure it logs a warning
 * tagged with the caller's screen name and returns an empty sprite, button or label, so callers
 * can set positions and tags without null checks. The layout helpers (title, backdrop, back
 * button, top-row bottom) all read the director's window size at call time, so they reflect the
 * window at the moment of the call. Text lookup from table rows and the fade between screens are
 * thin wrappers that turn missing data into an empty string.
 */
#include "game/screens/collection/CollectionWidgets.h"

#include "engine/core/Log.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemToggle.h"

#include "game/data/GameFonts.h"
#include "game/screens/ScreenBands.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/TintedButton.h"

#include <algorithm>

engine::Sprite* CollectionWidgets::frameSprite(const std::string& frame, const char* screen)
{
    // The frame must already be in the sprite frame cache; an empty sprite has zero content size,
    // so layouts based on its size collapse to its position.
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame))
        return sprite;
    engine::logWarning("%s: no frame \"%s\"", screen, frame.c_str());
    return engine::Sprite::create();
}

engine::Sprite* CollectionWidgets::imageSprite(const std::string& file, const char* screen)
{
    if (engine::Sprite* sprite = engine::Sprite::create(file))
        return sprite;
    engine::logWarning("%s: no image \"%s\"", screen, file.c_str());
    return engine::Sprite::create();
}

engine::MenuItemSprite* CollectionWidgets::button(const std::string& frame,
                                                  const engine::MenuItemSprite::Callback& callback, const char* screen)
{
    // The fallback keeps the callback, so a button whose frame is missing still fires when its
    // (zero-sized) area is hit.
    if (engine::MenuItemSprite* item = TintedButton::create(frame, callback))
        return item;
    engine::logWarning("%s: no button \"%s\"", screen, frame.c_str());
    return engine::MenuItemSprite::create(engine::Sprite::create(), engine::Sprite::create(), callback);
}

engine::MenuItemToggle* CollectionWidgets::toggle(const std::string& offFrame, const std::string& onFrame,
                                                  const engine::MenuItemSprite::Callback& callback, const char* screen)
{
    // Normal and selected images use the same frame, so pressing a state shows no change. The
    // inner items get no callback; only the toggle's callback fires.
    auto look = [screen](const std::string& frame)
    { return engine::MenuItemSprite::create(frameSprite(frame, screen), frameSprite(frame, screen), nullptr); };
    return engine::MenuItemToggle::createWithCallback(callback, look(offFrame), look(onFrame), nullptr);
}

engine::Label* CollectionWidgets::label(const std::string& text, float size, const char* screen)
{
    // The font is fixed to the heavy face; only the text and size vary.
    if (engine::Label* label = engine::Label::createWithTTF(text, GameFonts::kHeavy, size))
        return label;
    engine::logWarning("%s: no font \"%s\"", screen, GameFonts::kHeavy);
    return engine::Label::create();
}

engine::Sprite* CollectionWidgets::title(const std::string& frame, const char* screen)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Sprite* title = frameSprite(frame, screen);
    title->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    // The y puts the sprite's middle a few points below the point where its top would touch the
    // window edge. Example: window height 640 and title height 60 give y = 640 - 60 + 5 = 585.
    title->setPosition(engine::Vec2(10.0f, win.height - title->getContentSize().height + 5.0f));
    return title;
}

engine::Sprite* CollectionWidgets::backdrop(const std::string& file, const char* screen)
{
    engine::Sprite* backdrop = imageSprite(file, screen);
    backdrop->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    // Anchored at its bottom middle, so a backdrop wider than the window overflows equally on both
    // sides and one taller overflows only at the top.
    backdrop->setPosition(engine::Vec2(engine::Director::getInstance()->getWinSize().width / 2.0f, 0.0f));
    return backdrop;
}

engine::MenuItemSprite* CollectionWidgets::backButton(float titleY, const engine::MenuItemSprite::Callback& callback,
                                                      const char* screen)
{
    engine::MenuItemSprite* back = button("btn_back.png", callback, screen);
    const float width = engine::Director::getInstance()->getWinSize().width;
    // Example: window width 960 and button width 80 give x = 960 - 64 = 896, so with its centre
    // anchor the button's right edge sits 24 points in from the window edge. The y is 3 points
    // under the title line.
    back->setPosition(engine::Vec2(width - 0.8f * back->getContentSize().width, titleY - 3.0f));
    return back;
}

float CollectionWidgets::topRowBottom(const engine::Node* title, const engine::Node* back)
{
    const float top = engine::Director::getInstance()->getWinSize().height;
    // The clamp to the window height stops the result from rising above the window's top edge.
    return std::min(top, ScreenBands::lowestBottom({title, back}));
}

engine::Menu* CollectionWidgets::windowMenu()
{
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(engine::Vec2::ZERO);
    menu->setContentSize(engine::Director::getInstance()->getWinSize());
    return menu;
}

std::string CollectionWidgets::rowText(engine::__Dictionary* row, const std::string& key)
{
    // The dynamic cast turns a value that is not a string into "" as well.
    auto* value = row ? dynamic_cast<engine::__String*>(row->objectForKey(key)) : nullptr;
    return value ? value->getCString() : std::string();
}

void CollectionWidgets::fadeTo(const std::string& name)
{
    // The new scene is created through the registry at call time, before the fade starts.
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(0.5f, ScreenRegistry::createScene(name)));
}
