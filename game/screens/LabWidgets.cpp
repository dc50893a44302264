/*
 * Small factories shared by the lab screens. They make an outlined label in the heavy face, point
 * text formatted by GSUtil::formatNumber, a two-sprite button from one frame, and a pop-in scale
 * animation.
 */
#include "game/screens/LabWidgets.h"

#include "engine/core/StringUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GameFonts.h"

engine::Label* LabWidgets::outlinedLabel(const std::string& text, float size, const engine::Color4B& outline, int width)
{
    engine::Label* label = engine::Label::createWithTTF(text, GameFonts::kHeavy, size);
    if (label)
        label->enableOutline(outline, width);
    return label;
}

std::string LabWidgets::pointsText(int points)
{
    // The buffer is sized by GSUtil's own constant for formatNumber's output; the "pt" suffix is
    // added after the digits.
    char digits[GSUtil::kFormatNumberBytes] = {};
    GSUtil::formatNumber(points, digits);
    return engine::StringUtils::format("%spt", digits);
}

engine::MenuItemSprite* LabWidgets::frameButton(const std::string& frame, const engine::MenuItem::Callback& callback)
{
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(frame);
    // Two sprites are made from one frame because a node can have only one parent. The pressed one
    // is dimmed to 166/255 of each channel.
    engine::Sprite* pressed = engine::Sprite::createWithSpriteFrameName(frame);
    if (!normal || !pressed)
        return nullptr;
    pressed->setColor(engine::Color3B(166, 166, 166));
    return engine::MenuItemSprite::create(normal, pressed, callback);
}

void LabWidgets::popIn(engine::Node* node)
{
    // The node must not be null. The animation lasts 0.14 s in all: from 0.8 up to 1.1 in 0.07 s,
    // then back to 1.0.
    node->setScale(0.8f);
    node->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.07f, 1.1f), engine::ScaleTo::create(0.07f, 1.0f), nullptr));
}
