/*
 * Shows a creature's voice event over a backdrop. After a one-second pause the heroine speaks in
 * up to two stages, each with its recorded audio: first an optional line picked by voice type
 * number, then the voice entry picked by its encyclopedia id. 0.1-second ticks and taps move
 * between the stages: serifuDoneTick waits for the first line and arms a tap, onTouchBegan clears
 * the type number and calls dispVoice again, and serifuVoiceDoneTick shows the menu and, for a new
 * voice, the "voice get" flourish. Closing stops the voice, restores the music volume lowered on
 * entry and pops the scene. Sharing captures the screen, posts a random share line and, during the
 * tutorial, waits for a bonus popup.
 */
#include "game/screens/heroine/VoiceEventLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScreenCapture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/Blink.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/TweetSerifuDM.h"
#include "game/data/VoiceDM.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/Girl.h"
#include "game/screens/LayerInput.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/ScreenArt.h"
#include "game/screens/Serifu.h"

#include <new>

using engine::Vec2;

namespace
{

// Loads this screen's images and buttons: the backdrop, the share and close buttons, the bubble
// and the "voice get" text.
constexpr ScreenArt kVoiceEventArt("VoiceEventLayer");

// Counts layers made; each layer takes the next value so a screen-capture callback can tell
// whether the layer that started it is still the live one.
unsigned s_voiceEventGenerations = 0;

// Reads a text field of a data row; gives an empty string when the row is null or the key holds no
// string, and callers treat empty as "no value".
std::string voiceTextOf(engine::__Dictionary* row, const char* key)
{
    auto* value = row ? dynamic_cast<engine::__String*>(row->objectForKey(key)) : nullptr;
    return value ? value->getCString() : std::string();
}

} // namespace

VoiceEventLayer::VoiceEventLayer() = default;

VoiceEventLayer::~VoiceEventLayer() = default;

VoiceEventLayer* VoiceEventLayer::make(int voiceTypeNo, int voiceZukanId, const std::string& trevanidName)
{
    auto* layer = new (std::nothrow) VoiceEventLayer();
    // A failed allocation or init returns null before anything is attached; createScene then hands
    // back an empty scene.
    if (!engine::finishCreate(layer, layer && layer->init()))
        return nullptr;
    LayerInput::listenToTouches(layer, LayerInput::Touches::Swallow);

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    layer->m_background = kVoiceEventArt.image(GameSettings::getInstance()->getBackName() + ".png");
    layer->m_background->setAnchorPoint(Vec2(0.5f, 0.0f));
    layer->m_background->setPosition(Vec2(win.width / 2.0f, 0.0f));
    layer->addChild(layer->m_background, -100);
    layer->m_generation = ++s_voiceEventGenerations;
    // setup only queues dispVoice a second later, so the voice fields stored below are in place
    // before anything reads them.
    layer->setup();
    layer->scheduleUpdate();
    // Makes this the instance getInstance returns, which the capture callback in tweetAction looks
    // up.
    layer->makeLive();

    layer->m_voiceTypeNo = voiceTypeNo;
    layer->m_voiceZukanId = voiceZukanId;
    layer->m_trevanidName = trevanidName;
    return layer;
}

engine::Scene* VoiceEventLayer::createScene(int voiceTypeNo, int voiceZukanId, const std::string& trevanidName,
                                            int compVal)
{
    engine::Scene* scene = engine::Scene::create();
    if (VoiceEventLayer* layer = make(voiceTypeNo, voiceZukanId, trevanidName))
    {
        // Only this overload marks the voice as newly unlocked, so the "voice get" flourish plays
        // once the entry's line ends.
        layer->m_voiceZukanId2 = voiceZukanId;
        layer->m_newVoiceFlg = true;
        layer->m_compVal = compVal;
        scene->addChild(layer);
    }
    return scene;
}

engine::Scene* VoiceEventLayer::createScene(int voiceTypeNo, int voiceZukanId, const std::string& trevanidName)
{
    engine::Scene* scene = engine::Scene::create();
    if (VoiceEventLayer* layer = make(voiceTypeNo, voiceZukanId, trevanidName))
        scene->addChild(layer);
    return scene;
}

void VoiceEventLayer::setup()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const bool pad = GameSettings::getInstance()->getPadFlg();

    m_shareItem = kVoiceEventArt.button("btn_twitter.png", [this](engine::Ref*) { shareTapped(); });
    const engine::Size share = m_shareItem->getContentSize();
    m_shareItem->setPosition(Vec2(share.width * 0.7f, win.height - share.height * 0.7f));
    m_closeItem = kVoiceEventArt.button("btn_close.png", [this](engine::Ref* button) { closeTapped(button); });
    // The close button mirrors the share button's inset from the right edge, on the same row. It
    // stays hidden even when the menu shows, until a share finishes; until then closing goes
    // through a tap on the screen.
    m_closeItem->setPosition(Vec2(win.width - share.width * 0.7f, m_shareItem->getPositionY()));
    m_closeItem->setVisible(false);
    m_menu = engine::Menu::create();
    m_menu->setPosition(getPosition());
    m_menu->setContentSize(getContentSize());
    m_menu->addChild(m_shareItem);
    m_menu->addChild(m_closeItem);
    m_menu->setVisible(false);
    addChild(m_menu, 50);

    m_girlLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    // On pads the heroine sits 50 points higher and is drawn at 0.7 scale instead of 0.8.
    if (pad)
        m_girlLayer->setPositionY(50.0f);
    addChild(m_girlLayer, 0);
    m_girl.reset(Girl::create());
    m_girl->init(m_girlLayer);
    if (engine::Sprite* sprite = m_girl->getSprite())
        sprite->setScale(pad ? 0.7f : 0.8f);

    m_serifuBubble = kVoiceEventArt.image("bg_serif_100.png");
    m_serifuBubble->setPosition(Vec2(win.width / 2.0f, m_serifuBubble->getContentSize().height * 0.65f + 50.0f));
    addChild(m_serifuBubble, 1);
    m_serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    m_serifu->initSerifu(m_serifuBubble);

    // Dims the event behind the tweet bonus popup; popupClosed hides it again.
    m_dimLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120));
    m_dimLayer->setVisible(false);
    addChild(m_dimLayer, 50);

    m_voiceDM.reset(VoiceDM::create());
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                       engine::CallFunc::create([this] { dispVoice(); }), nullptr));
}

void VoiceEventLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    // Lowers the music under the voice; closeTapped raises it to 0.3.
    GSUtilSound::getInstance()->setBGMVolume(0.1f);
}

void VoiceEventLayer::update(float) {}

void VoiceEventLayer::dispVoice()
{
    GSUtilSound* sound = GSUtilSound::getInstance();
    // First stage: a line chosen by voice type number and filled with the creature's name. Its
    // audio plays only when the line has one.
    if (m_voiceTypeNo != -1)
    {
        m_serifu->dispVoiceSerifu(m_voiceDM.get(), m_voiceTypeNo, m_trevanidName);
        if (m_serifu->getVoiceFlg())
            m_voiceAudioID = sound->playVoice(engine::StringUtils::format("%d", m_voiceTypeNo));
        schedule(static_cast<engine::SEL_SCHEDULE>(&VoiceEventLayer::serifuDoneTick), 0.1f);
        return;
    }
    // Second stage: the voice entry. Touches count from here on.
    m_touchFlg = true;
    // Stops the first line's audio so the two never overlap.
    sound->stopSE(m_voiceAudioID);
    engine::__Dictionary* row = m_voiceDM ? m_voiceDM->getVoiceById(m_voiceZukanId) : nullptr;
    if (!row)
        engine::logWarning("VoiceEventLayer: no voice row %d", m_voiceZukanId);
    const std::string typeNo = voiceTextOf(row, "typeno");
    // A row without a type number plays nothing and stores -1, which closeTapped then passes to
    // stopSE.
    m_voiceAudioID = typeNo.empty() ? -1 : sound->playVoice(typeNo);
    if (!m_trevanidName.empty())
        m_serifu->removeKeyWord(m_trevanidName.c_str());
    m_serifu->dispVoiceWord(m_voiceDM.get(), m_voiceZukanId, nullptr);
    const std::string time = voiceTextOf(row, "time");
    // The duration is compared against a count that grows by 0.1 per tick. For example "2.5"
    // raises the time-up flag after 25 ticks; a missing value gives 0, which turns the count off.
    m_voiceTime = time.empty() ? 0.0f : static_cast<float>(std::atof(time.c_str()));
    m_shownVoiceId = m_voiceZukanId;
    // The shown id moves to m_shownVoiceId; -1 marks that no entry is left to show.
    m_voiceZukanId = -1;
    m_voiceElapsed = 0.0f;
    schedule(static_cast<engine::SEL_SCHEDULE>(&VoiceEventLayer::serifuVoiceDoneTick), 0.1f);
}

void VoiceEventLayer::blinkNextMark()
{
    if (engine::Sprite* mark = m_serifu->getNextMark())
    {
        mark->setVisible(true);
        mark->runAction(engine::RepeatForever::create(engine::Blink::create(0.6f, 1)));
    }
}

// Polled every 0.1 s after the first line. With an entry still to show, it arms the tap wait and
// stops polling. With none, it shows the menu once, allows closing 0.25 s later and keeps running
// without effect.
void VoiceEventLayer::serifuDoneTick(float)
{
    if (!m_serifuBubble || !m_girl || !m_serifu->isSerifuFinished())
        return;
    if (m_voiceZukanId != -1)
    {
        m_waitTapFlg = true;
        blinkNextMark();
        unschedule(static_cast<engine::SEL_SCHEDULE>(&VoiceEventLayer::serifuDoneTick));
        return;
    }
    if (m_menuShownOnce)
        return;
    m_menuShownOnce = true;
    m_menu->setVisible(true);
    blinkNextMark();
    runAction(engine::Sequence::create(engine::DelayTime::create(0.25f),
                                       engine::CallFunc::create([this] { m_closableFlg = true; }), nullptr));
}

void VoiceEventLayer::serifuVoiceDoneTick(float)
{
    if (m_voiceTime != 0.0f)
    {
        // Adds the nominal interval per tick, not the real time passed.
        m_voiceElapsed += 0.1f;
        if (m_voiceElapsed >= m_voiceTime)
            m_voiceTimeUpFlg = true;
    }
    if (!m_serifu->isSerifuFinished())
        return;
    // The first finished tick shows the menu and delays closing. On each later tick, with the menu
    // already up, closing and touches are enabled at once.
    if (!m_menu->isVisible())
    {
        m_menu->setVisible(true);
        blinkNextMark();
        runAction(engine::Sequence::create(engine::DelayTime::create(0.25f),
                                           engine::CallFunc::create([this] { m_closableFlg = true; }), nullptr));
    }
    else
    {
        m_closableFlg = true;
        m_touchFlg = true;
    }
    if (m_newVoiceFlg)
    {
        // Cleared first so the flourish plays only once.
        m_newVoiceFlg = false;
        dispVoiceGet();
    }
}

void VoiceEventLayer::dispVoiceGet()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_voiceGetText = kVoiceEventArt.image("txt_vg.png");
    m_voiceGetText->setPosition(Vec2(win.width / 2.0f, 180.0f));
    // The text starts invisible and fades in over one second at height 180.
    m_voiceGetText->setOpacity(0);
    addChild(m_voiceGetText, 10);
    m_voiceGetText->runAction(engine::FadeTo::create(1.0f, 255));
    GSUtilSound* sound = GSUtilSound::getInstance();
    sound->playSE("Sound_VoiceGet", false, 0.4f);
    sound->playSE("Sound_Love", false, 0.2f);
    if (engine::ParticleSystemQuad* hearts = engine::ParticleSystemQuad::create("Love.plist"))
    {
        hearts->setPositionType(engine::ParticleSystem::PositionType::FREE);
        hearts->setPosition(Vec2(win.width / 2.0f, win.height / 2.0f));
        hearts->setAutoRemoveOnFinish(true);
        addChild(hearts, 10);
    }
    else
    {
        // Logged once under this key, not on every event.
        engine::logOnce("VoiceEventLayer.love", engine::LogLevel::Warning, "VoiceEventLayer: no particles Love.plist");
    }
}

bool VoiceEventLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    // Always returns true, so touches are swallowed even while ignored.
    if (!m_touchFlg)
        return true;
    // A tap while the line is still writing completes it; the same tap may also advance or close
    // below.
    if (!m_serifu->isSerifuFinished())
        m_serifu->finishSerifu();
    GSUtilSound* sound = GSUtilSound::getInstance();
    if (m_waitTapFlg)
    {
        m_touchFlg = false;
        m_waitTapFlg = false;
        // Clearing the type number makes the dispVoice call below take the entry branch.
        m_voiceTypeNo = -1;
        if (engine::Sprite* mark = m_serifu->getNextMark())
        {
            mark->stopAllActions();
            mark->setVisible(false);
        }
        sound->playSE("Sound_SerifuTap", false, 0.05f);
        dispVoice();
    }
    // Once the menu is up and closing is allowed, a tap anywhere closes the event.
    if (m_menu->isVisible() && m_closableFlg)
    {
        sound->playSE("Sound_SerifuTap", false, 0.05f);
        closeTapped(nullptr);
    }
    return true;
}

void VoiceEventLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void VoiceEventLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void VoiceEventLayer::closeTapped(engine::Ref* button)
{
    // Closing is refused while a message popup exists, so the tweet bonus popup must be dismissed
    // first.
    if (MessageLayer::getInstance())
        return;
    GSUtilSound* sound = GSUtilSound::getInstance();
    // The tap sound plays only for the button; onTouchBegan plays its own sound before calling
    // here with null.
    if (button)
        sound->playSE("Sound_Tap", false, 0.2f);
    sound->stopSE(m_voiceAudioID);
    m_voiceAudioID = -1;
    sound->setBGMVolume(0.3f);
    // A second close tap in the same frame must not pop the heroine screen too.
    m_touchFlg = false;
    m_closableFlg = false;
    m_menu->setEnabled(false);
    engine::Director::getInstance()->popScene();
}

void VoiceEventLayer::shareTapped()
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    tweetAction(0.0f);
}

void VoiceEventLayer::tweetAction(float)
{
    // Hides the buttons and text so they stay out of the screenshot; shareCaptured shows them
    // again.
    m_shareItem->setVisible(false);
    m_closeItem->setVisible(false);
    if (m_voiceGetText)
        m_voiceGetText->setVisible(false);
    // The callback keeps the generation rather than this pointer, since the layer may be freed
    // before the capture ends.
    const unsigned generation = m_generation;
    engine::utils::captureScreen(
        [generation](bool succeeded, const std::string& path)
        {
            // The event may have closed while the file was written.
            VoiceEventLayer* live = getInstance();
            if (live && live->m_generation == generation)
                live->shareCaptured(succeeded, path);
        },
        "screenshot.jpg");
}

void VoiceEventLayer::shareCaptured(bool succeeded, const std::string& path)
{
    m_shareItem->setVisible(true);
    m_closeItem->setVisible(true);
    if (m_voiceGetText)
        m_voiceGetText->setVisible(true);
    const std::string text = shareText(GameSettings::getInstance()->getSerifuWord());
    // A failed capture still posts the text, with an empty image path.
    GSUtil::getInstance()->tweet(text.c_str(), succeeded ? path.c_str() : "");
    // The bonus is awaited only after a successful capture during the tutorial.
    if (succeeded && GameSettings::getInstance()->getTutorialFlg())
        schedule(static_cast<engine::SEL_SCHEDULE>(&VoiceEventLayer::tweetBonusTick), 0.1f);
}

std::string VoiceEventLayer::shareText(const std::string& line)
{
    engine::RefPtr<TweetSerifuDM> table(TweetSerifuDM::create());
    // If the table cannot be created, the row is null and the word comes back empty.
    engine::__Dictionary* row = table ? table->getRandomSerifu() : nullptr;
    const std::string word = voiceTextOf(row, "word");
    if (word.empty())
        engine::logWarning("VoiceEventLayer: no share text row; the line is shared alone");
    // The line is inserted as it stands: a "%" in it is never read as a format.
    const std::string text = word.empty() ? line : Serifu::fillKeyword(word, line);
    // The share suffix is appended whether or not a row was found.
    return text + GSUtilIOS::serviceAddress("shareSuffix");
}

void VoiceEventLayer::tweetBonusTick(float)
{
    GameSettings* settings = GameSettings::getInstance();
    const int item = settings->getTweetBonusItemID();
    // Keeps polling until a bonus item id above zero is set. For example, item 3 opens message
    // type 2003.
    if (item <= 0)
        return;
    unschedule(static_cast<engine::SEL_SCHEDULE>(&VoiceEventLayer::tweetBonusTick));
    m_dimLayer->setVisible(true);
    m_menu->setEnabled(false);
    int type = 2000 + item;
    if (MessageLayer* message = MessageLayer::create(&type))
        PopupHolder::open(this, message, 60);
    // Reset so the same bonus is not shown again.
    settings->setTweetBonusItemID(-1);
    settings->setTweetBonusFlg(false);
}

// Undoes tweetBonusTick: hides the dimmer, re-enables the menu, removes the popup by the holder's
// tag and lets touches through again.
void VoiceEventLayer::popupClosed()
{
    m_dimLayer->setVisible(false);
    m_menu->setEnabled(true);
    removeChildByTag(PopupHolder::kTag, true);
    m_touchFlg = true;
}
