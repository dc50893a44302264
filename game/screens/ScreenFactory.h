#pragma once

#include "engine/scene/Scene.h"

/// The steps the screens' `create` and `createScene` share.
class ScreenFactory
{
public:
    /// Ends a two-phase `create`: `made` autoreleased when it was allocated and `initialised`, otherwise
    /// deleted and null. Call as `finishCreate(node, node && node->init(...))`.
    template <class T> static T* finishCreate(T* made, bool initialised)
    {
        if (made && initialised)
        {
            made->autorelease();
            return made;
        }
        delete made;
        return nullptr;
    }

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
