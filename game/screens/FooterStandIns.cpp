/*
 * For footer tabs 1 to 5, registers a maker for each target screen that has none. The maker builds
 * the registry's placeholder scene. When that scene holds a layer named after the screen and the
 * footer's sprite frame is loaded, the layer gets a footer for its tab.
 */
#include "game/screens/FooterStandIns.h"

#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Scene.h"

#include "game/screens/MenuComponent.h"
#include "game/screens/ScreenRegistry.h"

void FooterStandIns::registerMissing()
{
    for (int tab = 1; tab <= 5; ++tab)
    {
        const std::string name = MenuComponent::targetOf(tab);
        // Makers already registered are kept, so a second run adds nothing.
        if (ScreenRegistry::has(name))
            continue;
        ScreenRegistry::add(name,
                            [name, tab]() -> engine::Scene*
                            {
                                engine::Scene* scene = ScreenRegistry::createPlaceholder(name);
                                engine::Node* layer = scene->getChildByName(name);
                                // Without the game's sheets (small test trees) the stand-in stays bare.
                                if (layer &&
                                    engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("navibg.png"))
                                {
                                    // A copy, since the captured `tab` is const inside the lambda
                                    // and create takes a pointer.
                                    int tabNo = tab;
                                    layer->addComponent(MenuComponent::create(&tabNo));
                                }
                                return scene;
                            });
    }
}
