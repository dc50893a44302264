/*
 * Builds and animates the creatures of an aquarium tank. `initTrevanid` makes a growing creature:
 * it places its sprite, takes its table row, and fills missing state keys with defaults;
 * `initFromSaveData` feeds it saved maps. `initTrevanidBig` and `initTrevanidLast` make catchable
 * creatures: the first is placed at random and catchable at once, the second jumps from a start
 * point and becomes catchable on landing. Every path gets its sprite from `makeSprite`, starts a
 * bobbing action, adds the sprite to the tank layer and makes the entity the sprite's user object.
 * Positions and timings draw on the game's shared `GSUtil` random source.
 */
#include "game/screens/aquarium/Trevanid.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/CardinalSplineTo.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/EaseIn.h"
#include "engine/scene/actions/FadeOut.h"
#include "engine/scene/actions/JumpTo.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/PointArray.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/text/Label.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/TrevanidInfoDM.h"
#include "game/data/TrevanidStateRecord.h"

#include <cstdint>

using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace
{

bool hasTrevanidKey(const ValueMap& map, const char* key)
{
    return map.find(key) != map.end();
}

std::string nowText()
{
    return engine::StringUtils::format("%lld", static_cast<long long>(TrevanidStateRecord::now()));
}

// Pads keep creatures 150 points above the bottom, other devices 200.
float bottomMargin()
{
    return GameSettings::getInstance()->getPadFlg() ? 150.0f : 200.0f;
}

/// A random spot for a catchable creature whose sprite content size is `size`, inside `area` when given.
Vec2 catchableSpot(const engine::Size& size, const engine::Rect* area)
{
    // With an area, the centre is drawn anywhere inside it. Otherwise the bounds match
    // `catchableArea`: a 200 x 200 sprite scales to 80, so on a 1000 x 1500 non-pad window x falls
    // in 40..800 and y in 280..1370.
    GSUtil* util = GSUtil::getInstance();
    if (area)
    {
        const float x = util->randomFloat(area->getMinX(), area->getMaxX());
        return Vec2(x, util->randomFloat(area->getMinY(), area->getMaxY()));
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float s = Trevanid::kBigScale;
    const float x = util->randomFloat(0.5f * size.width * s, 0.8f * win.width);
    const float y = util->randomFloat(size.height * s + bottomMargin(), win.height - 50.0f - size.height * s);
    return Vec2(x, y);
}

engine::PointArray* bobbingPath(const Vec2& from)
{
    // Five absolute control points that alternate 5 below and 5 above `from`, starting below, for
    // a spline that rises and sinks in place.
    engine::PointArray* points = engine::PointArray::create(5);
    for (int i = 0; i < 5; ++i)
        points->addControlPoint(Vec2(from.x, from.y + (i % 2 == 0 ? -5.0f : 5.0f)));
    return points;
}

} // namespace

Trevanid::Trevanid() = default;

Trevanid::~Trevanid()
{
    engine::logDebug("Trevanid release!");
}

void Trevanid::setMapInfo(const ValueMap& map)
{
    if (&map != &m_mapInfo)
        m_mapInfo = map;
}

void Trevanid::setMapKeizokuInfo(const ValueMap& map)
{
    if (&map != &m_mapKeizokuInfo)
        m_mapKeizokuInfo = map;
}

engine::Rect Trevanid::catchableArea(const engine::Size& size)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The same bounds `catchableSpot` uses without an area, expressed as an origin plus width and
    // height.
    const float x = 0.5f * size.width * kBigScale;
    const float y = size.height * kBigScale + bottomMargin();
    return engine::Rect(x, y, 0.8f * win.width - x, win.height - 50.0f - size.height * kBigScale - y);
}

Trevanid* Trevanid::fromNode(engine::Node* node)
{
    // The cast yields null when the node's user object is something other than a creature.
    return node ? dynamic_cast<Trevanid*>(node->getUserObject()) : nullptr;
}

engine::Sprite* Trevanid::makeSprite(const std::string& name, bool frame)
{
    engine::Sprite* sprite = nullptr;
    // `frame` picks the source: a name in the sprite-frame cache, or a file path checked on disk.
    if (frame)
    {
        if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
            sprite = engine::Sprite::createWithSpriteFrameName(name);
    }
    else if (engine::FileUtils::getInstance()->isFileExist(name))
    {
        sprite = engine::Sprite::create(name);
    }
    // `strongTrevanid` reads this flag and skips its overlay for a creature without an image.
    m_hasImage = sprite != nullptr;
    if (!sprite)
    {
        engine::logWarning("Trevanid: no image \"%s\" for creature %d; it stays as an empty sprite", name.c_str(),
                           m_id);
        sprite = engine::Sprite::create();
        sprite->setContentSize(engine::Size(kMissingImageSize, kMissingImageSize));
    }
    return sprite;
}

Trevanid* Trevanid::initTrevanid(engine::Node* layer, int id, int kona, const ValueMap& carriedMap,
                                 const ValueMap& infoMap, const Vec2& position)
{
    m_layer = layer;
    m_id = id;
    m_kona = kona;
    m_sprite = makeSprite(engine::StringUtils::format("c_%d.png", id), true);
    const engine::Size size = m_sprite->getContentSize();

    // Only exactly (0, 0) triggers self-placement. Unlike catchable spots, these bounds use the
    // unscaled sprite size and a 100-point top margin.
    if (position.x == 0.0f && position.y == 0.0f)
    {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        if (GameSettings::getInstance()->getTutorialStep() >= 1)
        {
            m_sprite->setPosition(Vec2(0.5f * win.width, 0.5f * win.height));
        }
        else
        {
            GSUtil* util = GSUtil::getInstance();
            const float x = util->randomFloat(size.width, 0.8f * win.width);
            const float y = util->randomFloat(size.height + bottomMargin(), win.height - 100.0f - size.height);
            m_sprite->setPosition(Vec2(x, y));
        }
    }
    else
    {
        m_sprite->setPosition(position);
    }

    ValueMap row;
    // An empty `infoMap` means the growth table is looked up by `id`. An empty row leaves
    // `m_mapInfo` as it was and `m_kona` as the argument.
    if (infoMap.empty())
    {
        TrevanidInfoDM* table = TrevanidInfoDM::create();
        row = table->getInfoById(id);
    }
    else
    {
        row = infoMap;
    }
    // Copied before the row is examined, so an egg row's fresh timestamps below overwrite the
    // carried ones.
    m_mapKeizokuInfo = carriedMap;

    if (!row.empty())
    {
        m_mapInfo = row;
        // An egg row restarts its idle clock at the current second, with the display time at "0".
        if (hasTrevanidKey(row, "tamago"))
        {
            m_mapKeizokuInfo["houchi_time"] = Value(nowText());
            m_mapKeizokuInfo["disp_time"] = Value("0");
        }
        // A row with "next_id" keeps it as the next stage; if the row also has "last", the pulsing
        // overlay starts.
        if (hasTrevanidKey(row, "next_id"))
        {
            m_nextId = row.at("next_id").asInt();
            if (hasTrevanidKey(row, "last"))
                strongTrevanid();
        }
        else if (hasTrevanidKey(row, "last"))
        {
            m_mapInfo["next_id"] = Value(-1);
            m_nextId = -1;
            strongTrevanid();
        }
        else
        {
            // A row with neither key gets a red caption placed at 1.1 times the sprite's height.
            engine::Label* label =
                engine::Label::createWithSystemFont("最终进化", "GameSans-Heavy", 14, engine::Size(0.0f, 0.0f),
                                                    engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
            if (label)
            {
                label->setAnchorPoint(Vec2(0.5f, 0.0f));
                label->setColor(engine::Color3B(255, 0, 0));
                label->setPosition(Vec2(0.5f * size.width, 1.1f * size.height));
                m_sprite->addChild(label);
            }
        }
        // Defaults are written only for missing keys, so saved values survive.
        if (!hasTrevanidKey(m_mapInfo, "growth_time"))
            m_mapInfo["growth_time"] = Value("-1");
        if (!hasTrevanidKey(m_mapInfo, "disp_time"))
            m_mapInfo["disp_time"] = Value("0");
        if (!hasTrevanidKey(m_mapInfo, "houchi_time"))
            m_mapInfo["houchi_time"] = Value(nowText());
        if (!hasTrevanidKey(m_mapInfo, "kona"))
            m_mapInfo["kona"] = Value(engine::StringUtils::format("%d", kona));
        // Read back from the map, so a row that carries its own "kona" overrides the argument.
        m_kona = m_mapInfo["kona"].asInt();
    }

    // The bobbing path is built from the position set above, so it must start after placement.
    runBobbing();
    if (layer)
        layer->addChild(m_sprite);
    m_sprite->setUserObject(this);
    return this;
}

Trevanid* Trevanid::initFromSaveData(engine::Node* layer, const ValueMap& infoMap, const ValueMap& carriedMap)
{
    // Dereferences `find` unchecked; it is only called after the key's presence is tested.
    auto read = [&infoMap](const char* key) { return infoMap.find(key)->second.asInt(); };
    if (!hasTrevanidKey(infoMap, "id") || !hasTrevanidKey(infoMap, "kona"))
    {
        // Callers skip such entries; build a harmless creature rather than read past the map.
        engine::logWarning("Trevanid: saved creature without \"id\" or \"kona\"");
        // A missing "kona" gives 0, and a missing "id" gives 0 as well. The zero position makes
        // the creature place itself.
        return initTrevanid(layer, hasTrevanidKey(infoMap, "id") ? read("id") : 0, 0, carriedMap, infoMap, Vec2::ZERO);
    }
    return initTrevanid(layer, read("id"), read("kona"), carriedMap, infoMap, Vec2::ZERO);
}

Trevanid* Trevanid::initTrevanidBig(engine::Node* layer, int id)
{
    m_layer = layer;
    m_id = id;
    // For example, id 5 loads the file "big/cb_105.png".
    m_sprite = makeSprite(engine::StringUtils::format("big/cb_1%02d.png", id), false);
    m_sprite->setScale(kBigScale);
    m_sprite->setUserObject(this);
    m_sprite->setPosition(catchableSpot(m_sprite->getContentSize(), nullptr));
    runBobbing();
    m_bigFlg = true;
    if (layer)
        layer->addChild(m_sprite);
    return this;
}

Trevanid* Trevanid::initTrevanidLast(engine::Node* layer, int id, const Vec2& start, const engine::Rect* area)
{
    m_layer = layer;
    m_id = id;
    // A frame name without a file extension, unlike the other two image names.
    m_sprite = makeSprite(engine::StringUtils::format("cb_1%02d", id), true);
    m_sprite->setScale(kBigScale);
    m_sprite->setPosition(start);

    const engine::Size size = m_sprite->getContentSize();
    Vec2 target = catchableSpot(size, area);
    if (layer && !layer->getChildren().empty())
    {
        // Walks the children round and round, a fresh candidate after every hit; bounded so a crowded tank
        // still ends the search.
        const auto& children = layer->getChildren();
        // Starts at 1 to count the first candidate, so at most 64 are drawn; when the limit is
        // reached, the last one is used.
        int draws = 1;
        for (size_t i = 0; draws < kMaxSpotDraws; i = (i + 1) % children.size())
        {
            const engine::Node* child = children.at(i);
            const engine::Size childSize = child->getContentSize();
            const float cs = child->getScale();
            const Vec2 at = child->getPosition();
            // The test box is half the child's scaled size, centred on its position: a 200 x 200
            // child at scale 0.4 standing at (300, 500) covers 280..320 by 480..520.
            const engine::Rect box(at.x - 0.25f * childSize.width * cs, at.y - 0.25f * childSize.height * cs,
                                   0.5f * childSize.width * cs, 0.5f * childSize.height * cs);
            // The walk ends at the first child whose box misses the current candidate.
            if (!box.containsPoint(target))
                break;
            target = catchableSpot(size, area);
            ++draws;
        }
    }

    // The jump's peak, drawn from the shared source.
    const float height = static_cast<float>(GSUtil::getInstance()->randomInt(100, 200));
    m_sprite->runAction(
        engine::Sequence::create(engine::EaseIn::create(engine::JumpTo::create(0.5f, target, height, 1), 0.5f),
                                 engine::CallFunc::create(
                                     [this]
                                     {
                                         // The flag is set only on landing, so a mid-air creature
                                         // is not catchable.
                                         m_bigFlg = true;
                                         runBobbingAfterJump();
                                     }),
                                 nullptr));
    if (layer)
        layer->addChild(m_sprite);
    m_sprite->setUserObject(this);
    return this;
}

void Trevanid::placeAt(const Vec2& position)
{
    if (!m_sprite)
        return;
    // Stops the previous bobbing or jump first; otherwise the old path would keep running
    // alongside the new one.
    m_sprite->stopAllActions();
    m_sprite->setPosition(position);
    runBobbing();
}

void Trevanid::runBobbing()
{
    GSUtil* util = GSUtil::getInstance();
    // A random start delay keeps creatures from bobbing in step. The initial 5-point drop lands
    // the sprite on the first control point, so the spline starts without a jump.
    const float delay = util->randomFloat(0.0f, 1.0f);
    auto* spline = engine::CardinalSplineTo::create(5.0f, bobbingPath(m_sprite->getPosition()), 0.0f);
    m_sprite->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                 engine::MoveBy::create(1.0f, Vec2(0.0f, -5.0f)),
                                                 engine::Repeat::create(spline, UINT32_MAX), nullptr));
}

void Trevanid::runBobbingAfterJump()
{
    // After a jump there is no delay or drop. Each creature gets its own period of 5 to 5.5
    // seconds.
    const float duration = GSUtil::getInstance()->randomFloat(5.0f, 5.5f);
    auto* spline = engine::CardinalSplineTo::create(duration, bobbingPath(m_sprite->getPosition()), 0.0f);
    m_sprite->runAction(engine::RepeatForever::create(spline));
}

void Trevanid::strongTrevanid()
{
    // The chain ends once the done flag is set, and never starts without a sprite or a real image.
    if (m_doneFlg || !m_sprite || !m_hasImage)
        return;
    engine::Sprite* pulse = engine::Sprite::createWithSpriteFrameName(engine::StringUtils::format("c_%d.png", m_id));
    if (!pulse)
        return;
    const engine::Size size = m_sprite->getContentSize();
    const float k = m_sprite->getScale();
    // The overlay is centred at half the content size multiplied by the sprite's scale.
    pulse->setPosition(Vec2(0.5f * size.width * k, 0.5f * size.height * k));
    m_sprite->addChild(pulse);
    // The overlay is the sprite's child, so removing the sprite stops the chain before the entity goes.
    pulse->runAction(engine::Sequence::create(
        engine::Spawn::create(
            engine::ScaleTo::create(0.8f, 2.0f),
            engine::Sequence::create(engine::DelayTime::create(0.4f), engine::FadeOut::create(0.4f), nullptr), nullptr),
        engine::CallFunc::create([this] { strongTrevanid(); }), engine::RemoveSelf::create(true), nullptr));
}
