/*
 * Connects a layer's own touch and key handlers to engine listeners. Each function creates a
 * listener and points its callbacks at the layer through lambdas that capture the raw layer
 * pointer. It then registers the listener with the layer's dispatcher and returns it.
 */
#include "game/screens/LayerInput.h"

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"

engine::EventListenerTouchOneByOne* LayerInput::listenToTouches(engine::Layer* layer, Touches touches)
{
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Only Swallow keeps a touch the layer claimed from reaching listeners below it; PassOn is the
    // default.
    listener->setSwallowTouches(touches == Touches::Swallow);
    listener->onTouchBegan = [layer](engine::Touch* touch, engine::Event* event)
    { return layer->onTouchBegan(touch, event); };
    listener->onTouchMoved = [layer](engine::Touch* touch, engine::Event* event) { layer->onTouchMoved(touch, event); };
    listener->onTouchEnded = [layer](engine::Touch* touch, engine::Event* event) { layer->onTouchEnded(touch, event); };
    // The listener is registered under the layer's scene-graph priority, so it lives and pauses
    // with that node. This is what keeps the captured raw pointer in use only while the layer is
    // there.
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    return listener;
}

engine::EventListenerKeyboard* LayerInput::listenToKeys(engine::Layer* layer)
{
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [layer](engine::EventKeyboard::KeyCode key, engine::Event* event)
    { layer->onKeyReleased(key, event); };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    return listener;
}
