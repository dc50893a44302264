/*
 * Keeps a name-to-maker table for screens and builds scenes from it. createScene falls back to a
 * window-sized coloured placeholder both when a name has no maker and when its maker returns null.
 * It logs which case happened, so callers get the placeholder rather than the maker's null.
 */
#include "game/screens/ScreenRegistry.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

#include <map>

namespace
{

std::map<std::string, ScreenRegistry::Maker>& makers()
{
    // A function-local static is built on first use, so a registration made before main still
    // finds the table constructed.
    static std::map<std::string, ScreenRegistry::Maker> table;
    return table;
}

// A colour of its own per name, so screenshots of two stand-ins differ.
engine::Color4B placeholderColour(const std::string& name)
{
    // FNV-1a over the name's bytes. Each channel is the hash shifted by 0, 8 or 16 bits, taken
    // modulo 120, plus 40, so every channel lies in 40..159.
    unsigned hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    return engine::Color4B(static_cast<uint8_t>(40 + hash % 120), static_cast<uint8_t>(40 + (hash >> 8) % 120),
                           static_cast<uint8_t>(40 + (hash >> 16) % 120), 255);
}

engine::Scene* placeholderScene(const std::string& name)
{
    engine::Scene* scene = engine::Scene::create();
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    engine::LayerColor* layer = engine::LayerColor::create(placeholderColour(name), size.width, size.height);
    layer->setName(name);
    scene->addChild(layer);
    return scene;
}

} // namespace

void ScreenRegistry::add(const std::string& name, Maker maker)
{
    // An empty maker removes the name, so has() turns false and createScene goes back to the
    // placeholder.
    if (maker)
        makers()[name] = std::move(maker);
    else
        makers().erase(name);
}

bool ScreenRegistry::has(const std::string& name)
{
    return makers().count(name) != 0;
}

engine::Scene* ScreenRegistry::createScene(const std::string& name)
{
    auto found = makers().find(name);
    if (found == makers().end())
    {
        engine::logInfo("ScreenRegistry: no screen '%s' yet, showing a placeholder", name.c_str());
        return placeholderScene(name);
    }
    // A copy: a maker may register screens itself.
    const Maker maker = found->second;
    if (engine::Scene* scene = maker())
        return scene;
    engine::logError("ScreenRegistry: screen '%s' failed to build, showing a placeholder", name.c_str());
    return placeholderScene(name);
}

engine::Scene* ScreenRegistry::createPlaceholder(const std::string& name)
{
    return placeholderScene(name);
}

void ScreenRegistry::clear()
{
    makers().clear();
}
