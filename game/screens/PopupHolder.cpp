/*
 * Shows a popup over a screen by putting it alone in a fresh scene node tagged kTag, adding that
 * holder to the opener at `z`, and scaling the popup from 0.8 up to 1.1 and back to 1.0, each step
 * taking half of kPopInSeconds. isMessageOpen later finds the holder by that tag.
 */
#include "game/screens/PopupHolder.h"

#include "engine/scene/Scene.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"

#include "game/screens/MessageLayer.h"

engine::Scene* PopupHolder::open(engine::Node* opener, engine::Node* popup, int z)
{
    engine::Scene* holder = engine::Scene::create();
    holder->setTag(kTag);
    holder->addChild(popup);
    opener->addChild(holder, z);
    popup->setScale(0.8f);
    popup->runAction(engine::Sequence::create(engine::ScaleTo::create(kPopInSeconds / 2, 1.1f),
                                              engine::ScaleTo::create(kPopInSeconds / 2, 1.0f), nullptr));
    return holder;
}

MessageLayer* PopupHolder::openMessage(engine::Node* opener, int type, int z)
{
    MessageLayer* message = MessageLayer::create(&type);
    if (message)
        open(opener, message, z);
    return message;
}

bool PopupHolder::isMessageOpen(engine::Node* opener)
{
    // A null opener, or no child tagged kTag, means no message popup is open.
    engine::Node* holder = opener ? opener->getChildByTag(kTag) : nullptr;
    if (!holder)
        return false;
    for (engine::Node* child : holder->getChildren())
    {
        if (dynamic_cast<MessageLayer*>(child))
            return true;
    }
    return false;
}
