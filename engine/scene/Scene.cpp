#include "engine/scene/Scene.h"

#include "engine/renderer/Renderer.h"

#include <new>

namespace engine
{

Scene* Scene::create()
{
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init())
    {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

void Scene::render(Renderer* renderer)
{
    visit(renderer);
    renderer->render();
}

void Scene::stepPhysicsAndNavigation(float)
{
}

} // namespace engine
