#pragma once

#include "engine/ui/MenuItemSprite.h"

#include <string>

namespace engine
{
class Label;
class Menu;
class MenuItemToggle;
class Node;
class Scene;
class Sprite;
class __Dictionary;
} // namespace engine

/// What the collection and settings screens build alike. A missing frame, image or font is logged once
/// per call with the screen's name and replaced by an empty node, so the layout and the callbacks hold.
class CollectionWidgets
{
public:
    static engine::Sprite* frameSprite(const std::string& frame, const char* screen);
    static engine::Sprite* imageSprite(const std::string& file, const char* screen);
    /// A button of one frame, tinted grey while pressed.
    static engine::MenuItemSprite* button(const std::string& frame, const engine::MenuItemSprite::Callback& callback,
                                          const char* screen);
    /// A two-state switch: index 0 shows `offFrame`, 1 `onFrame` (neither tinted).
    static engine::MenuItemToggle* toggle(const std::string& offFrame, const std::string& onFrame,
                                          const engine::MenuItemSprite::Callback& callback, const char* screen);
    static engine::Label* label(const std::string& text, float size, const char* screen);
    /// A screen title: anchored at its left middle, (10, window height - its height + 5).
    static engine::Sprite* title(const std::string& frame, const char* screen);
    /// A full-screen backdrop image: anchored at its bottom middle, on the middle of the window's bottom edge.
    static engine::Sprite* backdrop(const std::string& file, const char* screen);
    /// The back button ("btn_back.png") on the title's line `titleY`, near the window's right edge.
    static engine::MenuItemSprite* backButton(float titleY, const engine::MenuItemSprite::Callback& callback,
                                              const char* screen);
    /// The bottom edge of a screen's top row, its `title` and `back` button (a null one left out), in world points:
    /// the lower of the two, never above the window's top.
    static float topRowBottom(const engine::Node* title, const engine::Node* back);
    /// An empty menu covering the window, as the screens' menus are.
    static engine::Menu* windowMenu();
    /// The text under `key` of a table row; "" when the row or key is missing.
    static std::string rowText(engine::__Dictionary* row, const std::string& key);
    /// Replaces the running scene with a 0.5 s fade to screen `name`.
    static void fadeTo(const std::string& name);
};
