#pragma once

#include "engine/scene/Scene.h"

/// The step the screens' `createScene` share (their `create` ends with `engine::finishCreate`).
class ScreenFactory
{
public:
    /// A new scene holding a new `T::create()`, which becomes the live `T`; null, with the live one
    /// untouched, when the layer cannot be made.
    template <class T> static engine::Scene* createScene()
    {
        T* layer = T::create();
        if (!layer)
            return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        layer->makeLive();
        return scene;
    }
};
