#pragma once

#include "engine/scene/Layer.h"

namespace engine
{
class DrawNode;
class Scene;
} // namespace engine

/// The first screen until the start-up content sync exists: a plain
/// background with a few seeded marks and a mark where the last touch was.
/// It logs the input it hears (touch points in design coordinates, keys), so
/// scripted plays can check what reached the game.
class PlaceholderLayer : public engine::Layer
{
public:
    static PlaceholderLayer* create();
    static engine::Scene* createScene();

    bool init() override;

private:
    void mark(const engine::Vec2& point);

    engine::DrawNode* m_touchMark = nullptr;
};
