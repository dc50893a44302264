/*
 * Shows the heroine's profile picture under a title, with a close button that pops back to the
 * screen below and the shared footer. Any tap plays her profile voice, then ignores taps for one
 * second. m_voiceReadyFlg is cleared in onTouchBegan and set again by a delayed action that
 * voicePlayTapped queues. The Back key saves everything, then hands over to the shared back-key
 * handling.
 */
#include "game/screens/collection/ProfileLayer.h"

#include "engine/core/Create.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/ui/Menu.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/ScreenFactory.h"
#include "game/screens/collection/CollectionWidgets.h"

#include <new>

namespace
{

const char* const kProfileLayerName = "ProfileLayer";

} // namespace

engine::Scene* ProfileLayer::createScene()
{
    return ScreenFactory::createScene<ProfileLayer>();
}

ProfileLayer* ProfileLayer::create()
{
    auto* layer = new (std::nothrow) ProfileLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

ProfileLayer::~ProfileLayer() = default;

bool ProfileLayer::init()
{
    if (!engine::Layer::init())
        return false;
    setName(kProfileLayerName);
    LayerInput::listenToTouches(this);
    LayerInput::listenToKeys(this);
    setup();
    GSUtil::getInstance()->sendScreenName("个人资料画面");
    return true;
}

void ProfileLayer::setup()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    engine::Sprite* background = CollectionWidgets::imageSprite("bg_profile.png", kProfileLayerName);
    background->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    // The anchor is at the top centre, so the image's top edge meets the window's top edge.
    background->setPosition(engine::Vec2(win.width / 2.0f, win.height));
    addChild(background);

    engine::Sprite* title = CollectionWidgets::title("ttl_profile.png", kProfileLayerName);
    addChild(title);

    m_closeItem = CollectionWidgets::button(
        "btn_close.png", [this](engine::Ref* sender) { closeTapped(sender); }, kProfileLayerName);
    m_closeItem->setPosition(
        engine::Vec2(win.width - m_closeItem->getContentSize().width * 0.8f, title->getPositionY() - 3.0f));
    engine::Menu* menu = CollectionWidgets::windowMenu();
    menu->addChild(m_closeItem);
    // The menu sits at z 50, so the close button draws over the profile image that is added after
    // it.
    addChild(menu, 50);

    engine::Sprite* profile = CollectionWidgets::imageSprite("img_profile.png", kProfileLayerName);
    profile->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    profile->setPosition(engine::Vec2(win.width / 2.0f, title->getPositionY() - 25.0f));
    if (GameSettings::getInstance()->getPadFlg())
        profile->setScale(0.7f);
    addChild(profile);

    int tab = 3;
    addComponent(MenuComponent::create(&tab));
}

bool ProfileLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    // Returning false leaves the touch unclaimed while the one-second wait runs, so moves and ends
    // of that touch are not handled here.
    if (!m_voiceReadyFlg)
        return false;
    // The flag is cleared before the voice starts, so a second tap in the same second cannot
    // restart it. Only this handler clears it; voicePlayTapped on its own only sets it again.
    m_voiceReadyFlg = false;
    voicePlayTapped();
    return true;
}

void ProfileLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void ProfileLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void ProfileLayer::voicePlayTapped()
{
    GSUtilSound::getInstance()->playVoice("920");
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                       engine::CallFunc::create([this] { m_voiceReadyFlg = true; }), nullptr));
}

void ProfileLayer::closeTapped(engine::Ref*)
{
    // A second pop would take the gallery below away too.
    if (m_leaving)
        return;
    m_leaving = true;
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    engine::Director::getInstance()->popScene();
}

void ProfileLayer::onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event*)
{
    if (keyCode != engine::EventKeyboard::KeyCode::KEY_BACK)
        return;
    // Saved first, then the shared back handler runs; other keys do nothing.
    GSUtilScreens::getInstance()->saveAll();
    GSUtilScreens::getInstance()->onBackKey();
}
