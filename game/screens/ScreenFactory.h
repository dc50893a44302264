#pragma once

#include "engine/scene/Scene.h"

/// The step the screens' `createScene` share (their `create` ends with `engine::finishCreate`).
class ScreenFactory
{
public:
    /// A new scene holding a new `T::create()`, which becomes `live`; null, with `live` untouched, when
    /// the layer cannot be made.
    template <class T> static engine::Scene* createScene(T*& live)
    {
        T* layer = T::create();
        if (!layer)
            return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        live = layer;
        return scene;
    }
};
