/*
 * Builds and moves the heroine's sprite. init creates the sprite from the costume name saved in
 * GameSettings and hangs it by its top centre at a spot 62 points below the window's top edge.
 * setChara swaps its texture, and charaAction plays a short reaction from that spot after
 * resetPosition. Every later method does nothing when init found no image.
 */
#include "game/screens/Girl.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/EaseIn.h"
#include "engine/scene/actions/JumpBy.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/Sequence.h"

#include "game/data/GameSettings.h"

#include <new>

namespace
{

engine::Vec2 standardSpot()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // With the anchor at (0.5, 1) this is where the sprite's top edge sits: on a 640 x 1136
    // window, (320, 1074).
    return engine::Vec2(win.width / 2.0f, win.height - 62.0f);
}

} // namespace

Girl* Girl::create()
{
    return engine::finishCreate(new (std::nothrow) Girl(), true);
}

Girl::~Girl() = default;

Girl* Girl::init(engine::Node* parent)
{
    const std::string name = GameSettings::getInstance()->getCharaName();
    m_sprite = engine::Sprite::create(name + ".png");
    if (!m_sprite)
    {
        engine::logWarning("Girl: no image for costume \"%s\"", name.c_str());
        // Returns this even without a sprite, so a caller can tell the failure only through
        // getSprite.
        return this;
    }
    m_sprite->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    m_sprite->setScale(GameSettings::getInstance()->getPadFlg() ? 0.55f : 0.65f);
    m_sprite->setPosition(standardSpot());
    if (parent)
        parent->addChild(m_sprite);
    return this;
}

void Girl::setChara(const std::string& name)
{
    if (!m_sprite)
        return;
    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(name + ".png");
    if (!texture)
    {
        engine::logWarning("Girl: no image for costume \"%s\"", name.c_str());
        return;
    }
    // Costume images share one size: the new one is shown in the old one's rectangle.
    const engine::Size size = m_sprite->getContentSize();
    m_sprite->setTexture(texture);
    // The rectangle keeps the old content size at the origin, so a larger costume image would be
    // cut to that size.
    m_sprite->setTextureRect(engine::Rect(0.0f, 0.0f, size.width, size.height));
}

void Girl::resetPosition()
{
    if (!m_sprite)
        return;
    m_sprite->stopAllActions();
    m_sprite->setPosition(standardSpot());
}

void Girl::charaAction(int type, float delay)
{
    if (!m_sprite || (type != 1 && type != 2))
        return;
    // Resetting first stops a reaction still running, so a second reaction starts from the
    // standard spot instead of partway through the first.
    resetPosition();
    engine::DelayTime* wait = engine::DelayTime::create(delay);
    // Type 1 eases down 20 points in 0.25 s and rises back in 0.25 s. Type 2 is one 20-point hop
    // in place lasting 0.25 s.
    if (type == 1)
        m_sprite->runAction(engine::Sequence::create(
            wait, engine::EaseIn::create(engine::MoveBy::create(0.25f, engine::Vec2(0.0f, -20.0f)), 0.25f),
            engine::MoveBy::create(0.25f, engine::Vec2(0.0f, 20.0f)), nullptr));
    else
        m_sprite->runAction(
            engine::Sequence::create(wait, engine::JumpBy::create(0.25f, engine::Vec2::ZERO, 20.0f, 1), nullptr));
}
