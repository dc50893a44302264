/*
 * Builds the game's button from two sprites of the same frame, the pressed one greyed, and returns
 * null without building anything when either sprite cannot be made.
 */
#include "game/screens/TintedButton.h"

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"

engine::MenuItemSprite* TintedButton::create(const std::string& frameName,
                                             const engine::MenuItemSprite::Callback& callback)
{
    // Two separate sprites, one per state, because the menu item holds each state's image as its
    // own node.
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(frameName);
    engine::Sprite* pressed = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!normal || !pressed)
    {
        engine::logWarning("Screens: no button frame \"%s\"", frameName.c_str());
        return nullptr;
    }
    // Each colour channel is pulled down to 166 of 255, about 65% of the frame's brightness.
    pressed->setColor(engine::Color3B(166, 166, 166));
    return engine::MenuItemSprite::create(normal, pressed, callback);
}
