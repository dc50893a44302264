/*
 * Builds the heroine screen: the background, a head bar with the love gauge, chapter badge, love
 * percent and money, the girl, a dimming layer and footer tab 1. On the first entry it also adds
 * the line bubble, the tutorial bubble and the present and mission buttons. After the entry
 * transition it sets the music, fades the girl in and starts her line. Scheduled 0.1 s ticks poll
 * until the text has finished. The present and mission buttons open popups inside child Scene
 * containers tagged kPresentTag and kMissionTag, and popupClosed or popupClosedOverPresent undo
 * them. The first tutorial moves the saved tutorial step from 20 up to 41 through dispTutorial,
 * each call showing one line and adding one to the step.
 */
#include "game/screens/heroine/GirlScene.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/Blink.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/CardinalSplineTo.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeIn.h"
#include "engine/scene/actions/PointArray.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Show.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/ExpDM.h"
#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/SerifuDM.h"
#include "game/data/TutorialDM.h"
#include "game/data/VoiceZukanDM.h"
#include "game/screens/FadeToVolumeOfBGM.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/Girl.h"
#include "game/screens/LabWidgets.h"
#include "game/screens/LayerInput.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/ScreenArt.h"
#include "game/screens/ScreenFactory.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/Serifu.h"
#include "game/screens/heroine/PresentLayer.h"
#include "game/screens/mission/MissionLayer.h"

#include <new>

using engine::Vec2;
using engine::experimental::AudioEngine;

namespace
{

constexpr ScreenArt kGirlArt("GirlScene");

// GSUtil::formatNumber writes into a stack buffer of kFormatNumberBytes; the text is copied into
// the returned string before the buffer goes away.
std::string moneyText(int money)
{
    char text[GSUtil::kFormatNumberBytes];
    GSUtil::formatNumber(money, text);
    return text;
}

// Both ends are included: tutorialRuns(20, 30) is true for steps 20 through 30.
bool tutorialRuns(int low, int high)
{
    const int step = GameSettings::getInstance()->getTutorialStep();
    return step >= low && step <= high;
}

} // namespace

GirlScene* GirlScene::create()
{
    auto* layer = new (std::nothrow) GirlScene();
    return engine::finishCreate(layer, layer && layer->init());
}

engine::Scene* GirlScene::createScene()
{
    engine::Scene* scene = ScreenFactory::createScene<GirlScene>();
    if (scene)
    {
        // The new screen is registered as the live present host and heroine stage, so popups can
        // find it; the destructor unregisters it.
        PresentHost::setLive(getInstance());
        HeroineStage::setLive(getInstance());
    }
    return scene;
}

float GirlScene::lovePercent(int now, int max)
{
    return GameSettings::lovePercent(now, max);
}

GirlScene::~GirlScene()
{
    // Only cleared when this screen is still the registered one, so a newer screen that already
    // took over is not unregistered.
    if (PresentHost::getLive() == this)
        PresentHost::setLive(nullptr);
    if (HeroineStage::getLive() == this)
        HeroineStage::setLive(nullptr);
}

bool GirlScene::init()
{
    if (!engine::Layer::init())
        return false;
    setName("GirlScene");

    LayerInput::listenToTouches(this);
    LayerInput::listenToKeys(this);

    setup();
    GSUtil* util = GSUtil::getInstance();
    // The footer ad shows only once the tutorial flag is set.
    util->setFooterAdVisible(GameSettings::getInstance()->getTutorialFlg());
    util->sendScreenName("Orvantis画面");
    return true;
}

void GirlScene::setup()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    GameSettings* settings = GameSettings::getInstance();

    engine::Sprite* background = kGirlArt.image(settings->getBackName() + ".png");
    background->setAnchorPoint(Vec2(0.5f, 0.0f));
    background->setPosition(Vec2(win.width / 2.0f, 0.0f));
    addChild(background, -100);

    m_headBar = kGirlArt.frame("bg_head.png");
    const engine::Size head = m_headBar->getContentSize();
    m_headBar->setAnchorPoint(Vec2(1.0f, 0.5f));
    // The bar is anchored at its right middle, so its right edge touches the window edge, and its
    // centre sits head.height - 10 below the top. The bar therefore reaches 10 points above the
    // window top.
    m_headBar->setPosition(Vec2(win.width, win.height - head.height + 10.0f));
    addChild(m_headBar, 1);

    engine::Sprite* gaugeFrame = kGirlArt.frame("bg_bar.png");
    gaugeFrame->setPosition(Vec2(137.0f, 0.55f * head.height));
    m_headBar->addChild(gaugeFrame);

    m_loveGauge = engine::ProgressTimer::create(kGirlArt.frame("love_bar.png"));
    m_loveGauge->setType(engine::ProgressTimer::Type::BAR);
    m_loveGauge->setMidpoint(Vec2(0.0f, 0.0f));
    m_loveGauge->setBarChangeRate(Vec2(1.0f, 0.0f));
    m_loveGauge->setPosition(gaugeFrame->getPosition());
    m_headBar->addChild(m_loveGauge);

    // The chapter id is padded to two digits after "story_1": chapter 3 gives "story_103.png".
    engine::Sprite* badge =
        kGirlArt.frame(engine::StringUtils::format("story_1%02d.png", settings->getCurrentStoryID()));
    badge->setPosition(Vec2(badge->getContentSize().width / 2.0f, 0.55f * head.height));
    m_headBar->addChild(badge);

    // If the bitmap font is missing, a plain label is used so the later setString and setPosition
    // calls still have a label.
    m_loveLabel = engine::Label::createWithBMFont("FontNumLove.fnt", "0%");
    if (!m_loveLabel)
    {
        engine::logWarning("GirlScene: no bitmap font FontNumLove.fnt");
        m_loveLabel = engine::Label::create();
    }
    m_loveLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    m_loveLabel->setPosition(Vec2(112.0f, 0.78f * head.height));
    m_headBar->addChild(m_loveLabel);

    m_moneyLabel = LabWidgets::outlinedLabel("0", 14.0f, engine::Color4B(0, 0, 0, 255), 1);
    if (!m_moneyLabel)
        m_moneyLabel = engine::Label::create();
    m_moneyLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    m_moneyLabel->setPosition(Vec2(305.0f, 0.4f * head.height));
    m_headBar->addChild(m_moneyLabel);

    m_girlLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(m_girlLayer, 0);
    Girl* girl = Girl::create();
    setGirl(girl);
    girl->init(m_girlLayer);
    // The girl starts transparent; onEnterTransitionDidFinish fades her in when lines are shown,
    // otherwise she stays transparent.
    if (engine::Sprite* sprite = girl->getSprite())
        sprite->setOpacity(0);

    m_dimLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 100));
    m_dimLayer->setVisible(false);
    addChild(m_dimLayer, 50);

    int tab = 1;
    if (MenuComponent* footer = MenuComponent::create(&tab))
        addComponent(footer);

    m_serifuDM.reset(SerifuDM::create());
    m_tutorialDM.reset(TutorialDM::create());

    setupLove();
}

void GirlScene::setupLove()
{
    GameSettings* settings = GameSettings::getInstance();
    int max = settings->getExpPoint();
    // A stored maximum of 0 means not yet known: it is looked up for the current chapter and
    // saved. If ExpDM cannot be created, 0 is stored again and the lookup repeats on the next
    // screen.
    if (max == 0)
    {
        m_expDM.reset(ExpDM::create());
        if (m_expDM)
            max = m_expDM->getExp(settings->getCurrentStoryID());
        settings->setExpPoint(max);
    }
    if (max <= 0)
        engine::logWarning("GirlScene: chapter %d needs no love points; the gauge shows full",
                           settings->getCurrentStoryID());
    const float percent = lovePercent(settings->getNowExpPoint(), max);
    m_loveGauge->setPercentage(percent);
    // The love point is the gauge percentage cut to an int, so 42.9 is shown as "42%".
    settings->setLovePoint(static_cast<int>(percent));
    m_loveLabel->setString(engine::StringUtils::format("%d%%", settings->getLovePoint()));
    m_money = settings->getMoney();
    m_moneyLabel->setString(moneyText(m_money));
}

void GirlScene::onEnter()
{
    engine::Layer::onEnter();
    // m_enteredFlg is set only at the end of onEnterTransitionDidFinish, so re-entering the scene
    // does not rebuild the bubbles, buttons and menus.
    if (m_enteredFlg)
        return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    GameSettings* settings = GameSettings::getInstance();
    const float headY = m_headBar->getPositionY();
    // The bands are measured against the head bar's bottom edge, and the top row then runs up to
    // the bar's top edge.
    m_bands = MenuComponent::measureBands(this, headY - 0.5f * m_headBar->getContentSize().height);
    m_bands.topRowTop = headY + 0.5f * m_headBar->getContentSize().height;

    m_serifuBubble = kGirlArt.image("bg_serif_100.png");
    const engine::Size bubble = m_serifuBubble->getContentSize();
    // The line bubble stands on the footer band, its centre 0.63 of its height above footerTop.
    m_serifuBubble->setPosition(Vec2(win.width / 2.0f, m_bands.footerTop + 0.63f * bubble.height));
    addChild(m_serifuBubble, 10);
    m_serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    m_serifu->initSerifu(m_serifuBubble);

    engine::Sprite* tutorialBubble = kGirlArt.image("bg_tutorial_srif_100.png");
    const float tutorialH = tutorialBubble->getContentSize().height;
    tutorialBubble->setPosition(
        Vec2(win.width / 2.0f, settings->getPadFlg() ? headY - tutorialH : headY - 2.0f * tutorialH));
    tutorialBubble->setVisible(false);
    addChild(tutorialBubble, 10);
    m_tutorialBubble.attach(tutorialBubble);
    m_tutorialBubble.setBands(m_bands);
    m_tutorialBubble.setLineBubble(m_serifuBubble);
    // The tutorial line object exists only while the tutorial flag is unset; tutorialTouch,
    // voiceFinishDone and dispTutorial all check for it.
    if (!settings->getTutorialMazeruFlg())
    {
        m_tutorialSerifu = engine::RefPtr<Serifu>::adopt(new Serifu());
        m_tutorialSerifu->initTutorial(tutorialBubble);
    }

    if (!settings->getAnnDispFlg())
        m_serifuBubble->setVisible(false);

    m_presentItem = kGirlArt.button("icn_present.png", [this](engine::Ref* sender) { presentTapped(sender); });
    const engine::Size button = m_presentItem->getContentSize();
    // The button's bottom sits 0.6 of a bubble height above the line bubble's centre, 0.7 of its
    // own width in from the right edge.
    m_presentItem->setPosition(Vec2(win.width - 0.7f * button.width,
                                    m_serifuBubble->getPositionY() + 0.6f * bubble.height + 0.5f * button.height));
    m_presentItem->setVisible(false);
    // The tutorial bubble points at the present button with a ring and a hand: it stands above the button rather
    // than over it, which its place under the head bar would be on every phone and tablet. A tablet's design height
    // leaves no room for it there: it takes the line bubble's place under the button, the line hidden meanwhile.
    m_tutorialBubble.keepOff(m_presentItem->getBoundingBox());

    m_missionItem = kGirlArt.button("btn_mission.png", [this](engine::Ref* sender) { missionTapped(sender); });
    m_missionItem->setPosition(Vec2(0.615f * win.width, headY + 2.5f));

    // Each button has its own Menu so the two can sit at different depths. The present button at 0
    // is under the dimming (50 or 60). The mission button at 80 stays above a dimmed present
    // popup.
    m_presentMenu = engine::Menu::create();
    m_presentMenu->setPosition(getPosition());
    m_presentMenu->setContentSize(getContentSize());
    m_presentMenu->addChild(m_presentItem);
    addChild(m_presentMenu, 0);
    m_missionMenu = engine::Menu::create();
    m_missionMenu->setPosition(getPosition());
    m_missionMenu->setContentSize(getContentSize());
    m_missionMenu->addChild(m_missionItem);
    addChild(m_missionMenu, 80);

    // At step 20 only the tutorial may be used: the footer and mission button are disabled until
    // step 41 turns them back on.
    if (settings->getTutorialStep() == 20)
    {
        setFooterEnabled(false);
        m_presentOpenFlg = false;
        m_missionItem->setEnabled(false);
    }
}

void GirlScene::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    if (m_enteredFlg)
        return;
    GameSettings* settings = GameSettings::getInstance();
    if (settings->getTutorialFlg())
    {
        // A non-zero room type means the player came from another room: the music fades to
        // silence, then changeMusic picks a track. Otherwise the current track is only set to 0.3.
        if (settings->getRoomType() != 0)
        {
            runAction(engine::Sequence::create(FadeToVolumeOfBGM::create(1.0f, 0.0f, false),
                                               engine::CallFunc::create([this] { changeMusic(); }), nullptr));
        }
        else
        {
            GSUtilSound::getInstance()->setBGMVolume(0.3f);
        }
    }
    settings->setRoomType(0);

    // With lines turned off, the present button pops in at once and no line is started.
    if (!settings->getAnnDispFlg())
    {
        presentIn();
    }
    else if (engine::Sprite* sprite = m_girl ? m_girl->getSprite() : nullptr)
    {
        sprite->runAction(engine::Sequence::create(engine::FadeIn::create(1.0f),
                                                   engine::CallFunc::create([this] { dispSerifu(); }), nullptr));
    }
    else
    {
        dispSerifu();
    }
    m_enteredFlg = true;
    scheduleUpdate();
}

void GirlScene::changeMusic()
{
    GSUtil* util = GSUtil::getInstance();
    GSUtilSound* sound = GSUtilSound::getInstance();
    const int n = util->randomChoice(1, 2);
    sound->stopBGM();
    // n is used as a two-digit suffix, so 1 gives "BGMGirl01". The track starts at 0.5 and the
    // action then fades it to 0.3.
    sound->playBGM(engine::StringUtils::format("BGMGirl%02d", n), true, 0.5f);
    runAction(FadeToVolumeOfBGM::create(1.5f, 0.3f, false));
}

void GirlScene::update(float) {}

void GirlScene::presentIn()
{
    m_presentItem->setScale(0.8f);
    // The button appears after 0.5 s at 0.8 scale, swells to 1.1 and settles at 1.0, each step
    // taking 0.07 s.
    m_presentItem->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::Show::create(),
                                                      engine::ScaleTo::create(0.07f, 1.1f),
                                                      engine::ScaleTo::create(0.07f, 1.0f), nullptr));
}

void GirlScene::dispSerifu()
{
    // State -1 starts a fresh line (mode 2) and marks the end state -1, so serifuDoneTick will pop
    // in the present button instead of waiting for a tap.
    if (m_serifuState == -1)
    {
        m_serifu->clearSerifu();
        m_serifu->dispGirlSerifu(m_serifuDM.get(), 2);
        m_serifuEndState = -1;
        const int id = m_serifu->getSerifuID();
        if (id != -1)
        {
            engine::RefPtr<VoiceZukanDM> record(VoiceZukanDM::create());
            const std::string key = engine::StringUtils::format("ZukanID_%d", id);
            // A new line is recorded in the voice collection under "ZukanID_<id>" with the value
            // "0". A line already recorded is left unchanged and nothing is saved.
            if (record && record->getDict() && !record->getDict()->objectForKey(key))
            {
                record->getDict()->setObject(engine::__String::create("0"), key);
                record->save();
            }
        }
        // During step 20 the voice is watched until it ends, so a voice that fails still lets the
        // tutorial go on.
        if (tutorialRuns(20, 20) && !m_voiceHeard)
            schedule(static_cast<engine::SEL_SCHEDULE>(&GirlScene::voiceWatchTick), 0.1f);
    }
    else
    {
        m_serifu->dispGirlSerifu(m_serifuDM.get(), 1);
    }
    schedule(static_cast<engine::SEL_SCHEDULE>(&GirlScene::serifuDoneTick), 0.1f);
}

void GirlScene::blink(Serifu* serifu)
{
    if (engine::Sprite* mark = serifu ? serifu->getNextMark() : nullptr)
    {
        mark->setVisible(true);
        mark->runAction(engine::RepeatForever::create(engine::Blink::create(0.6f, 1)));
    }
}

void GirlScene::stopMark(Serifu* serifu)
{
    if (engine::Sprite* mark = serifu ? serifu->getNextMark() : nullptr)
    {
        mark->stopAllActions();
        mark->setVisible(false);
    }
}

void GirlScene::serifuDoneTick(float)
{
    if (!m_serifu->isSerifuFinished())
        return;
    if (m_serifuEndState == -1)
    {
        // The present button is kept back during steps 20 to 30, where tutorialTick shows it with
        // its guide.
        if (!tutorialRuns(20, 30))
            presentIn();
    }
    else
    {
        m_waitTapFlg = true;
        blink(m_serifu.get());
    }
    // Unscheduled only after the line has finished, so the tick keeps polling every 0.1 s until
    // then.
    unschedule(static_cast<engine::SEL_SCHEDULE>(&GirlScene::serifuDoneTick));
}

void GirlScene::voiceWatchTick(float)
{
    if (!tutorialRuns(20, 20) || m_voiceHeard)
    {
        unschedule(static_cast<engine::SEL_SCHEDULE>(&GirlScene::voiceWatchTick));
        return;
    }
    // A voice that could not be decoded is dropped by the audio engine without an end notice.
    if (AudioEngine::getState(m_serifu->getVoiceAudioID()) == AudioEngine::AudioState::ERROR)
    {
        engine::log("GirlScene: the heroine's voice is gone without an end; the tutorial goes on");
        voiceFinishDone();
    }
}

bool GirlScene::onTouchBegan(engine::Touch*, engine::Event*)
{
    if (m_serifu)
    {
        // The first tap finishes the typing at once; only a tap after that, while waiting, starts
        // the next line.
        if (!m_serifu->isSerifuFinished())
        {
            m_serifu->finishSerifu();
        }
        else if (m_waitTapFlg)
        {
            m_waitTapFlg = false;
            m_serifuState = -1;
            dispSerifu();
            stopMark(m_serifu.get());
            GSUtilSound::getInstance()->playSE("Sound_SerifuTap", false, 0.05f);
        }
    }
    if (m_tutorialSerifu)
        tutorialTouch();
    // Always returns true, so this layer keeps every touch sequence.
    return true;
}

void GirlScene::tutorialTouch()
{
    // A tap while the tutorial line is still typing, or while its bubble is hidden, only finishes
    // the text; the step does not move.
    if (!m_tutorialSerifu->isSerifuFinished() || !m_tutorialBubble.isVisible())
    {
        m_tutorialSerifu->finishSerifu();
        return;
    }
    stopMark(m_tutorialSerifu.get());
    GSUtilSound::getInstance()->playSE("Sound_SerifuTap", false, 0.05f);
    GameSettings* settings = GameSettings::getInstance();
    const int step = settings->getTutorialStep();
    // Steps 31 to 40 show the next tutorial line; step 41 or above ends the tutorial.
    if (step > 30 && step < 41)
    {
        dispTutorial();
    }
    else if (step >= 41)
    {
        if (engine::Node* ring = getChildByTag(kRingTag))
            ring->setVisible(false);
        setFooterEnabled(true);
        settings->setTutorialFlg(true);
        settings->setTutorialStep(-1);
        // The tutorial's end is saved at once: a kill now must not replay the first tutorial.
        settings->save();
        m_missionItem->setEnabled(true);
        m_tutorialBubble.finish();
    }
}

void GirlScene::onTouchMoved(engine::Touch*, engine::Event*) {}

void GirlScene::onTouchEnded(engine::Touch*, engine::Event*) {}

void GirlScene::onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event*)
{
    if (static_cast<int>(key) == 6)
        GSUtilScreens::getInstance()->onBackKey();
}

void GirlScene::setFooterEnabled(bool enabled)
{
    // Looks the footer up by name; with no footer or no menu, nothing changes.
    auto* footer = dynamic_cast<MenuComponent*>(getComponent("MenuComponent"));
    if (footer && footer->getMenu())
        footer->getMenu()->setEnabled(enabled);
}

void GirlScene::presentTapped(engine::Ref*)
{
    setFooterEnabled(false);
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    m_tutorialBubble.hide();
    // The ring and hand exist only during the tutorial, so they are hidden only while the tutorial
    // flag is unset.
    if (!GameSettings::getInstance()->getTutorialFlg())
    {
        if (m_hand)
            m_hand->setVisible(false);
        if (engine::Node* ring = m_presentItem->getChildByTag(kRingTag))
            ring->setVisible(false);
    }
    m_presentOpenFlg = true;
    m_dimLayer->setVisible(true);
    m_presentItem->setEnabled(false);
    // The dimming moves over the present button, and the head bar goes above both the dimming and
    // the popup (60), so money and love stay readable.
    reorderChild(m_dimLayer, 60);
    reorderChild(m_headBar, 70);

    engine::Scene* container = engine::Scene::create();
    if (PresentLayer* popup = PresentLayer::create())
    {
        popup->setHostBands(m_bands);
        container->addChild(popup);
        LabWidgets::popIn(popup);
    }
    else
    {
        engine::logWarning("GirlScene: the gift popup could not be built");
    }
    addChild(container, 60, kPresentTag);
}

void GirlScene::missionTapped(engine::Ref*)
{
    setFooterEnabled(false);
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    m_dimLayer->setVisible(true);
    if (PresentLayer* present = PresentLayer::getInstance())
    {
        // A mission list opened over the gift popup dims that popup too, and its scrolling and
        // buttons are switched off until popupClosedOverPresent.
        reorderChild(m_dimLayer, 90);
        if (present->getScrollView())
            present->getScrollView()->setTouchEnabled(false);
        if (present->getMenu())
            present->getMenu()->setEnabled(false);
        if (present->getScrollMenu())
            present->getScrollMenu()->setEnabled(false);
    }
    m_missionItem->setEnabled(false);
    m_presentItem->setEnabled(false);

    engine::Scene* container = engine::Scene::create();
    if (MissionLayer* popup = MissionLayer::create())
    {
        popup->setHostBands(m_bands);
        container->addChild(popup);
        LabWidgets::popIn(popup);
    }
    else
    {
        engine::logWarning("GirlScene: the mission list could not be built");
    }
    // The mission container at 90 is above the mission button's menu (80), so the popup covers it.
    addChild(container, 90, kMissionTag);
}

void GirlScene::popupClosed()
{
    m_dimLayer->setVisible(false);
    m_presentItem->setEnabled(true);
    m_missionItem->setEnabled(true);
    setFooterEnabled(true);
    // The bar and the dimming go back under the next popup's place.
    reorderChild(m_dimLayer, 50);
    reorderChild(m_headBar, 1);
    // Both containers are removed, whichever popups were open.
    if (getChildByTag(kPresentTag))
        removeChildByTag(kPresentTag, true);
    if (getChildByTag(kMissionTag))
        removeChildByTag(kMissionTag, true);
}

void GirlScene::popupClosedOverPresent()
{
    if (getChildByTag(kMissionTag))
        removeChildByTag(kMissionTag, true);
    m_missionItem->setEnabled(true);
    if (PresentLayer* present = PresentLayer::getInstance())
    {
        ScrollMenu* items = present->getScrollMenu();
        if (present->getScrollView())
            present->getScrollView()->setTouchEnabled(items && items->getChildrenCount() > 5);
        if (present->getMenu())
            present->getMenu()->setEnabled(true);
        if (items)
            items->setEnabled(true);
        // The dimming goes back to 50, under the gift popup at 60, and stays visible because that
        // popup is still open.
        reorderChild(m_dimLayer, 50);
    }
}

// ---- First tutorial ----

void GirlScene::voiceFinishDone()
{
    // Only the first line of step 20 is awaited; a late or second notice changes nothing.
    if (!tutorialRuns(20, 20) || !m_tutorialSerifu || m_voiceHeard)
        return;
    // Unscheduling the watch here covers both ways of ending: the end notice and voiceWatchTick's
    // error branch.
    m_voiceHeard = true;
    unschedule(static_cast<engine::SEL_SCHEDULE>(&GirlScene::voiceWatchTick));
    m_tutorialBubble.show(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                                   engine::CallFunc::create([this] { dispTutorial(); }), nullptr));
}

void GirlScene::dispTutorial()
{
    GameSettings* settings = GameSettings::getInstance();
    const int step = settings->getTutorialStep();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Steps without a case show no line but still schedule the tick and add one to the step.
    int line = -1;
    switch (step)
    {
    case 20:
        line = 200;
        break;
    case 30:
        line = 202;
        break;
    case 31:
        line = 203;
        // Hides the scene-level ring from tutorialCloseTapped before the mission button gets its
        // own ring under the same tag.
        if (engine::Node* ring = getChildByTag(kRingTag))
            ring->setVisible(false);
        {
            engine::Sprite* ring = kGirlArt.frame("img_circle05");
            const engine::Size size = m_missionItem->getContentSize();
            ring->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
            m_missionItem->addChild(ring, 0, kRingTag);
        }
        break;
    case 32:
        line = 204;
        if (engine::Node* ring = m_missionItem->getChildByTag(kRingTag))
            ring->setVisible(false);
        {
            engine::Sprite* ring = kGirlArt.frame("img_circle03");
            const engine::Size size = ring->getContentSize();
            // Around the last tab, from the foot of the footer.
            ring->setPosition(Vec2(win.width - 0.4f * size.width, m_bands.bannerTop + 0.3f * size.height));
            // A separate tag keeps this ring apart from the kRingTag rings on the buttons, so step
            // 33 can hide it.
            addChild(ring, 100, kCornerRingTag);
        }
        break;
    case 33:
        line = 205;
        if (engine::Node* ring = getChildByTag(kCornerRingTag))
            ring->setVisible(false);
        // Setting 40 here plus the increment below gives 41, so the next tutorial tap ends the
        // tutorial.
        settings->setTutorialStep(40);
        break;
    default:
        break;
    }
    if (line != -1 && m_tutorialSerifu)
        m_tutorialSerifu->dispTutorialSerifu(m_tutorialDM.get(), line, 0);
    schedule(static_cast<engine::SEL_SCHEDULE>(&GirlScene::tutorialTick), 0.1f);
    // Reads the step again rather than reusing `step`, so step 33 goes 40 to 41 while step 20 goes
    // to 21.
    settings->setTutorialStep(settings->getTutorialStep() + 1);
}

void GirlScene::tutorialTick(float)
{
    if (m_tutorialSerifu && !m_tutorialSerifu->isSerifuFinished())
        return;
    blink(m_tutorialSerifu.get());
    // Right after step 20 the step is 21, so the present button pops in with its ring and hand. A
    // later call at step 30 or above leaves it as it is.
    if (tutorialRuns(20, 29) && !m_presentItem->isVisible())
    {
        presentIn();
        addPresentGuide();
    }
    unschedule(static_cast<engine::SEL_SCHEDULE>(&GirlScene::tutorialTick));
}

void GirlScene::addPresentGuide()
{
    const engine::Size size = m_presentItem->getContentSize();
    engine::Sprite* ring = kGirlArt.frame("img_circle03");
    ring->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    m_presentItem->addChild(ring, 0, kRingTag);

    m_hand = kGirlArt.frame("img_hand01");
    const engine::Size hand = m_hand->getContentSize();
    const Vec2 at(m_presentItem->getPositionX() - hand.width / 2.0f,
                  m_presentItem->getPositionY() - hand.height / 2.0f);
    m_hand->setPosition(at);
    m_hand->setVisible(false);
    addChild(m_hand, 100);
    engine::PointArray* path = engine::PointArray::create(5);
    // Five points alternate 5 points below and above the start (-5, +5, -5, +5, -5), so the hand
    // bobs over the button.
    for (int k = 0; k < 5; ++k)
        path->addControlPoint(Vec2(at.x, at.y + (k % 2 == 0 ? -5.0f : 5.0f)));
    m_hand->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::Show::create(),
        engine::Repeat::create(engine::CardinalSplineTo::create(5.0f, path, 0.0f), 0xFFFFFFFFu), nullptr));
}

void GirlScene::tutorialCloseTapped()
{
    m_dimLayer->setVisible(false);
    m_presentItem->setVisible(false);
    if (getChildByTag(kPresentTag))
        removeChildByTag(kPresentTag, true);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // On phones the bubble's home moves to the screen centre; tablets keep theirs.
    if (!GameSettings::getInstance()->getPadFlg())
        m_tutorialBubble.setHome(Vec2(win.width / 2.0f, win.height / 2.0f));
    if (m_tutorialSerifu)
        m_tutorialSerifu->clearSerifu();
    m_tutorialBubble.show(engine::Sequence::create(
        engine::DelayTime::create(0.5f),
        engine::CallFunc::create(
            [this]
            {
                engine::Sprite* ring = kGirlArt.frame("img_circle04");
                const float missionW = m_missionItem->getContentSize().width;
                // The head bar is anchored at its right edge, so this centres the ring half the
                // bar's width plus half the mission button's width left of that edge, at the bar's
                // height.
                ring->setPosition(
                    Vec2(m_headBar->getPositionX() - m_headBar->getContentSize().width / 2.0f - missionW / 2.0f,
                         m_headBar->getPositionY()));
                addChild(ring, 100, kRingTag);
                dispTutorial();
            }),
        nullptr));
}
