#include "game/screens/FooterStandIns.h"

#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"

#include "game/data/GameSettings.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/ScreenRegistry.h"

namespace
{

/// The heroine screen's stand-in finishes the first tutorial on a tap, as the heroine's own tutorial will.
void endTutorialOnTap(engine::Node* layer)
{
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [](engine::Touch*, engine::Event*)
    {
        GameSettings* settings = GameSettings::getInstance();
        if (settings->getTutorialStep() < 1)
            return false;
        settings->setTutorialStep(-1);
        settings->setTutorialFlg(true);
        settings->save();
        return true;
    };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, layer);
}

} // namespace

void FooterStandIns::registerMissing()
{
    for (int tab = 1; tab <= 5; ++tab)
    {
        const std::string name = MenuComponent::targetOf(tab);
        if (ScreenRegistry::has(name))
            continue;
        ScreenRegistry::add(name,
                            [name, tab]() -> engine::Scene*
                            {
                                engine::Scene* scene = ScreenRegistry::createPlaceholder(name);
                                engine::Node* layer = scene->getChildByName(name);
                                if (layer && tab == 1)
                                    endTutorialOnTap(layer);
                                // Without the game's sheets (small test trees) the stand-in stays bare.
                                if (layer &&
                                    engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("navibg.png"))
                                {
                                    int tabNo = tab;
                                    layer->addComponent(MenuComponent::create(&tabNo));
                                }
                                return scene;
                            });
    }
}
