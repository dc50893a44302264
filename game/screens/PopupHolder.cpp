#include "game/screens/PopupHolder.h"

#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"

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

engine::Node* PopupHolder::createMessage(int type)
{
    std::string text;
    if (type == 0)
        text = "\n放置太久，养成失败了……";
    else
        text = engine::StringUtils::format("message %d", type);
    engine::Layer* message = engine::Layer::create();
    message->setName("MessageLayer");
    message->setTag(type);
    engine::Label* label = engine::Label::createWithTTF(text, "fonts/GameSans-Heavy.ttf", 14);
    if (label)
    {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        label->setPosition(engine::Vec2(win.width / 2, win.height / 2));
        message->addChild(label);
    }
    return message;
}

bool PopupHolder::isMessageOpen(engine::Node* opener)
{
    engine::Node* holder = opener ? opener->getChildByTag(kTag) : nullptr;
    if (!holder)
        return false;
    for (engine::Node* child : holder->getChildren())
    {
        if (child->getName() == "MessageLayer")
            return true;
    }
    return false;
}
