/*
 * Builds screen sprites and buttons so that a failed art lookup never returns null. A missing
 * frame or file is logged once per key made of the screen, the kind and the name, and is replaced
 * by an empty sprite.
 */
#include "game/screens/ScreenArt.h"

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"

engine::Sprite* ScreenArt::frame(const std::string& name) const
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
    if (!sprite)
    {
        engine::logOnce(std::string(m_screen) + ".frame." + name, engine::LogLevel::Warning, "%s: no frame \"%s\"",
                        m_screen, name.c_str());
        sprite = engine::Sprite::create();
    }
    return sprite;
}

engine::Sprite* ScreenArt::image(const std::string& file) const
{
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite)
    {
        engine::logOnce(std::string(m_screen) + ".file." + file, engine::LogLevel::Warning, "%s: no image \"%s\"",
                        m_screen, file.c_str());
        sprite = engine::Sprite::create();
    }
    return sprite;
}

engine::MenuItemSprite* ScreenArt::button(const std::string& name, const engine::MenuItem::Callback& tapped) const
{
    engine::Sprite* normal = frame(name);
    // A second sprite of the same frame is the pressed look, tinted to 166 of 255 on each channel.
    engine::Sprite* pressed = frame(name);
    pressed->setColor(engine::Color3B(166, 166, 166));
    return engine::MenuItemSprite::create(normal, pressed, tapped);
}
