#pragma once

#include "engine/ui/MenuItem.h"

#include <string>

namespace engine
{
class MenuItemSprite;
class Sprite;
} // namespace engine

/// A screen's sprites and buttons from the generated art. A missing frame or image is logged once per
/// screen and name ("<screen>: no frame "<name>"") and stands in as an empty sprite, so the layout and
/// the callbacks hold.
class ScreenArt
{
public:
    /// `screen` names the screen in the log lines; it must outlive this object (a string literal).
    explicit constexpr ScreenArt(const char* screen) : m_screen(screen) {}

    /// A sprite of a frame of the loaded sheets.
    engine::Sprite* frame(const std::string& name) const;
    /// A sprite of an image file.
    engine::Sprite* image(const std::string& file) const;
    /// A button of one frame, its pressed look tinted grey.
    engine::MenuItemSprite* button(const std::string& name, const engine::MenuItem::Callback& tapped) const;

private:
    const char* m_screen;
};
