/*
 * Shows the saved chapter's title card and then hands over to that chapter's opening. A
 * full-screen white layer starts opaque and fades away over 2 s while the music fades out over 1 s
 * and the title sound plays. After a 3 s hold, onTitle lays a new transparent white layer over the
 * card, fades it in over 1 s and replaces the scene with part 0 of StoryLayer.
 */
#include "game/screens/story/StoryTitleScene.h"

#include "engine/core/Create.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/Sequence.h"

#include "game/data/GameSettings.h"
#include "game/screens/FadeToVolumeOfBGM.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/story/StoryLayer.h"

engine::Scene* StoryTitleScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    // When create fails the scene is still returned, empty; only a layer that was built becomes
    // the live instance.
    if (StoryTitleScene* layer = create())
    {
        layer->makeLive();
        scene->addChild(layer);
    }
    return scene;
}

StoryTitleScene* StoryTitleScene::create()
{
    auto* layer = new (std::nothrow) StoryTitleScene();
    return engine::finishCreate(layer, layer && layer->init());
}

StoryTitleScene::~StoryTitleScene() = default;

bool StoryTitleScene::init()
{
    if (!engine::Layer::init())
        return false;
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    const int chapter = GameSettings::getInstance()->getCurrentStoryID();
    // A chapter without a card image still runs the whole white fade and goes on to its opening.
    if (engine::Sprite* card = engine::Sprite::create(engine::StringUtils::format("prdct_%d.png", chapter)))
    {
        card->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
        addChild(card);
    }
    // Added after the card and fully opaque, so it covers the card until the fade in
    // onEnterTransitionDidFinish reveals it.
    m_whiteLayer = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), size.width, size.height);
    addChild(m_whiteLayer);
    return true;
}

void StoryTitleScene::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    runAction(engine::Sequence::create(
        FadeToVolumeOfBGM::create(1.0f, 0.0f, false),
        engine::CallFunc::create([] { GSUtilSound::getInstance()->playSE("Sound_StoryTitle", false, 0.4f); }),
        nullptr));
    // onTitle runs 5 s after the transition ends: a 2 s fade, then a 3 s hold. The reveal layer
    // removes itself after the callback has added the covering layer.
    m_whiteLayer->runAction(engine::Sequence::create(engine::FadeTo::create(2.0f, 0), engine::DelayTime::create(3.0f),
                                                     engine::CallFunc::create([this] { onTitle(0.0f); }),
                                                     engine::RemoveSelf::create(true), nullptr));
}

void StoryTitleScene::onTitle(float)
{
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    // Starts at alpha 0, so the FadeTo below takes it from clear to opaque before the scene
    // change.
    engine::LayerColor* white = engine::LayerColor::create(engine::Color4B(255, 255, 255, 0), size.width, size.height);
    addChild(white);
    white->runAction(engine::Sequence::create(
        engine::FadeTo::create(1.0f, 255),
        engine::CallFunc::create([] { engine::Director::getInstance()->replaceScene(StoryLayer::createScene(0)); }),
        nullptr));
}
