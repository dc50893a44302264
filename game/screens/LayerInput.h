#pragma once

namespace engine
{
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Layer;
} // namespace engine

/// Hands a layer's touches and keys to its own handlers. The listeners are
/// added with the layer's scene-graph priority, so they live and pause with
/// the layer; the returned listener is owned by the event dispatcher.
class LayerInput
{
public:
    enum class Touches
    {
        PassOn, ///< a touch the layer claims still reaches the listeners below it
        Swallow ///< a touch the layer claims stops here
    };

    /// One touch at a time to the layer's onTouchBegan, onTouchMoved and onTouchEnded
    /// (a cancelled touch is not passed on).
    static engine::EventListenerTouchOneByOne* listenToTouches(engine::Layer* layer, Touches touches = Touches::PassOn);
    /// Key releases, the back key among them, to the layer's onKeyReleased.
    static engine::EventListenerKeyboard* listenToKeys(engine::Layer* layer);
};
