#pragma once

#include "engine/core/Color4B.h"
#include "engine/ui/MenuItem.h"

#include <string>

namespace engine
{
class Label;
class MenuItemSprite;
class Node;
} // namespace engine

/// Small pieces the lab, its level-up screen and the announcement share.
class LabWidgets
{
public:
    /// A label in the game's heavy face with an outline; null when the font is missing.
    static engine::Label* outlinedLabel(const std::string& text, float size, const engine::Color4B& outline, int width);
    /// "1,234pt".
    static std::string pointsText(int points);
    /// A button of a sprite frame, pressed look a grey copy; null when the frame is missing.
    static engine::MenuItemSprite* frameButton(const std::string& frame, const engine::MenuItem::Callback& callback);
    /// A popup's entrance: from 0.8 over 1.1 to 1.0.
    static void popIn(engine::Node* node);
};
