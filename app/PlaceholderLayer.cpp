#include "app/PlaceholderLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"

#include "game/data/GSUtil.h"

#include <new>

namespace
{

// A filled square of side 2*half with no border (width 0, transparent border colour): half 8 gives
// a 16-point square.
void square(engine::DrawNode* node, const engine::Vec2& centre, float half, const engine::Color4F& colour)
{
    const engine::Vec2 corners[4] = {centre + engine::Vec2(-half, -half), centre + engine::Vec2(half, -half),
                                     centre + engine::Vec2(half, half), centre + engine::Vec2(-half, half)};
    node->drawPolygon(corners, 4, colour, 0.0f, engine::Color4F(0, 0, 0, 0));
}

} // namespace

PlaceholderLayer* PlaceholderLayer::create()
{
    auto* layer = new (std::nothrow) PlaceholderLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

engine::Scene* PlaceholderLayer::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (PlaceholderLayer* layer = create())
        scene->addChild(layer);
    return scene;
}

bool PlaceholderLayer::init()
{
    if (!Layer::init())
        return false;
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    addChild(engine::LayerColor::create(engine::Color4B(16, 40, 72, 255), size.width, size.height));

    // Marks placed by the game's random source: a seeded play draws them the same every time.
    engine::DrawNode* marks = engine::DrawNode::create();
    GSUtil* util = GSUtil::getInstance();
    // Centres stay 20 points from each edge, so the 8-point half-size squares stay fully on
    // screen. They draw the same in every run only when the random source is seeded the same.
    for (int i = 0; i < 6; ++i)
    {
        const engine::Vec2 at(util->randomFloat(20.0f, size.width - 20.0f),
                              util->randomFloat(20.0f, size.height - 20.0f));
        square(marks, at, 8.0f, engine::Color4F(0.3f, 0.7f, 0.9f, 1.0f));
    }
    addChild(marks);
    m_touchMark = engine::DrawNode::create();
    addChild(m_touchMark);

    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](engine::Touch* touch, engine::Event*)
    {
        const engine::Vec2 at = touch->getLocation();
        engine::logInfo("PlaceholderLayer: touch began at (%.1f, %.1f)", static_cast<double>(at.x),
                        static_cast<double>(at.y));
        mark(at);
        // Returning true claims the touch, so its moved and ended events reach this listener.
        return true;
    };
    touches->onTouchMoved = [this](engine::Touch* touch, engine::Event*)
    {
        const engine::Vec2 at = touch->getLocation();
        engine::logInfo("PlaceholderLayer: touch moved to (%.1f, %.1f)", static_cast<double>(at.x),
                        static_cast<double>(at.y));
        mark(at);
    };
    touches->onTouchEnded = [this](engine::Touch* touch, engine::Event*)
    {
        const engine::Vec2 at = touch->getLocation();
        engine::logInfo("PlaceholderLayer: touch ended at (%.1f, %.1f)", static_cast<double>(at.x),
                        static_cast<double>(at.y));
        mark(at);
    };
    // Both listeners are registered at scene-graph priority with this layer as their node.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [](engine::EventKeyboard::KeyCode code, engine::Event*)
    {
        if (code == engine::EventKeyboard::KeyCode::KEY_BACK)
            engine::logInfo("PlaceholderLayer: back key");
        else
            engine::logInfo("PlaceholderLayer: key %d", static_cast<int>(code));
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void PlaceholderLayer::mark(const engine::Vec2& point)
{
    // Clearing first keeps only the latest touch point marked.
    m_touchMark->clear();
    square(m_touchMark, point, 12.0f, engine::Color4F(1.0f, 0.85f, 0.2f, 1.0f));
}
