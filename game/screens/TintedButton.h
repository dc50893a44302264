#pragma once

#include "engine/ui/MenuItemSprite.h"

#include <string>

/// The game's button: one sprite frame shown plain, and tinted grey while pressed.
class TintedButton
{
public:
    /// Null (logged) when the frame is missing.
    static engine::MenuItemSprite* create(const std::string& frameName,
                                          const engine::MenuItemSprite::Callback& callback);
};
