/*
 * Builds the mission-clear celebration and leads into the story once the player taps OK. setup
 * lays out the static layers behind everything (backdrop, bubbles, a spinning halo), a transparent
 * layer for the heroine, a caption and a hidden OK button, then schedules revealOk for 3 s later.
 * A touch reveals the button sooner, and revealOk ignores a button that is already shown, so the
 * timer and the touch never pop it twice. The fanfare and the heroine's action start only when the
 * entering transition has finished. okTapped sets m_leaving and fades to the story.
 */
#include "game/screens/mission/MissionClearLayer.h"

#include "engine/core/Create.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateBy.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/ui/Menu.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/Girl.h"
#include "game/screens/LayerInput.h"
#include "game/screens/TintedButton.h"
#include "game/screens/story/StoryLayer.h"

// When create fails, the scene is still returned, just empty.
engine::Scene* MissionClearLayer::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (MissionClearLayer* layer = create())
        scene->addChild(layer);
    return scene;
}

MissionClearLayer* MissionClearLayer::create()
{
    auto* layer = new (std::nothrow) MissionClearLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

MissionClearLayer::~MissionClearLayer() = default;

// Touch listening and setup both run before init reports success, so a layer that create returns
// is fully laid out.
bool MissionClearLayer::init()
{
    if (!engine::Layer::init())
        return false;
    LayerInput::listenToTouches(this);
    setup();
    GSUtil::getInstance()->setFooterAdVisible(false);
    return true;
}

void MissionClearLayer::setup()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    GameSettings* settings = GameSettings::getInstance();
    // The bubbles and the halo share this point, 50 above the window's middle.
    const engine::Vec2 centre(win.width / 2.0f, win.height / 2.0f + 50.0f);

    if (engine::Sprite* background = engine::Sprite::create(settings->getBackName() + ".png"))
    {
        // Anchored bottom-centre, so the backdrop stands on the window's foot whatever its height.
        background->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        background->setPosition(engine::Vec2(win.width / 2.0f, 0.0f));
        addChild(background, -100);
    }
    if (engine::ParticleSystemQuad* bubbles = engine::ParticleSystemQuad::create("awa.plist"))
    {
        bubbles->setPositionType(engine::ParticleSystem::PositionType::FREE);
        bubbles->setPosition(centre);
        addChild(bubbles, -100);
    }
    if (engine::Sprite* halo = engine::Sprite::create("bg_mc.png"))
    {
        halo->setPosition(centre);
        addChild(halo, -100);
        // A full turn every 5 s, repeated for the layer's life.
        halo->runAction(engine::RepeatForever::create(engine::RotateBy::create(5.0f, 360.0f)));
    }
    // Transparent and window-sized; on a pad it is lifted 50 further down in setup.
    m_girlLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, win.height);
    m_girlLayer->setPosition(engine::Vec2::ZERO);
    addChild(m_girlLayer, 0);
    if (engine::Sprite* caption = engine::Sprite::create("txt_mc.png"))
    {
        // Centred one and a half caption heights above the bottom: a caption 40 tall sits at y 60.
        caption->setPosition(engine::Vec2(win.width / 2.0f, caption->getContentSize().height * 1.5f));
        addChild(caption, 0);
    }
    m_girl.reset(Girl::create());
    m_girl->init(m_girlLayer);
    if (engine::Sprite* heroine = m_girl->getSprite())
        heroine->setScale(settings->getPadFlg() ? 0.7f : 0.8f);

    // Hidden here; only revealOk shows it.
    m_okItem = TintedButton::create("btn_ok.png", [this](engine::Ref* sender) { okTapped(sender); });
    if (m_okItem)
    {
        m_okItem->setVisible(false);
        m_okItem->setPosition(engine::Vec2(win.width / 2.0f, m_okItem->getContentSize().width * 0.5f));
        engine::Menu* menu = engine::Menu::create(m_okItem, nullptr);
        menu->setPosition(getPosition());
        menu->setContentSize(getContentSize());
        addChild(menu, 0);
    }

    if (settings->getPadFlg())
        m_girlLayer->setPositionY(50.0f);

    // If a touch has already revealed the button, this later call returns at once.
    runAction(engine::Sequence::create(engine::DelayTime::create(3.0f),
                                       engine::CallFunc::create([this] { revealOk(); }), nullptr));
}

void MissionClearLayer::onEnterTransitionDidFinish()
{
    // Sounds start here rather than in init so they begin once the scene is fully shown.
    engine::Layer::onEnterTransitionDidFinish();
    GSUtilSound* sound = GSUtilSound::getInstance();
    sound->playSE("Sound_MissionClear", false, 0.7f);
    sound->playSE("927", false, 0.7f);
    m_girl->charaAction(2, 0.0f);
}

void MissionClearLayer::revealOk()
{
    // A button that failed to load, or one already shown, is left as it is.
    if (!m_okItem || m_okItem->isVisible())
        return;
    // The pop grows from 0.8 to 1.1, then settles at 1.0, over 0.14 s in all.
    m_okItem->setScale(0.8f);
    m_okItem->setVisible(true);
    m_okItem->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.07f, 1.1f), engine::ScaleTo::create(0.07f, 1.0f), nullptr));
}

bool MissionClearLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    // Every touch is claimed and reveals the button at once.
    m_waitingFlg = false;
    revealOk();
    return true;
}

void MissionClearLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void MissionClearLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void MissionClearLayer::okTapped(engine::Ref*)
{
    // The fade to the story runs half a second: a second tap must not start another.
    if (m_leaving)
        return;
    // Set before replaceScene so that any tap during the 0.5 s fade returns above.
    m_leaving = true;
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, StoryLayer::createScene(1)));
}
