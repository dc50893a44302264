/*
 * Plays one part of a story chapter, one row at a time. setup reads the part's rows and the
 * chapter's opening row, then places the heroine, background and music. onEnter and
 * onEnterTransitionDidFinish build the bubble and show the first row, after a white fade in part
 * 0. Each tap first finishes a line that is still typing; the next tap drops the front row and
 * shows the following one, so m_storyRows is used up from index 0. When the rows run out,
 * endOfPart shows the replay menu, leaves part 0 for another screen, or calls
 * ChapterProgress::advance and moves on to the next chapter's title or an ending card.
 */
#include "game/screens/story/StoryLayer.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/Blink.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeIn.h"
#include "engine/scene/actions/FadeOut.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/ui/Menu.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/StoryInfoDM.h"
#include "game/screens/FadeToVolumeOfBGM.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/Girl.h"
#include "game/screens/LayerInput.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/Serifu.h"
#include "game/screens/TintedButton.h"
#include "game/screens/mission/MissionLayer.h"
#include "game/screens/story/ChapterProgress.h"
#include "game/screens/story/StoryTitleScene.h"

namespace
{

// The tag of the holder scene that carries the missions popup; popupClosed uses it to find and
// remove that scene.
constexpr int kMissionsTag = 900;
// The BGM volume while the story plays; kEndingVolume is the volume under the white-out and the
// ending cards.
constexpr float kStoryVolume = 0.15f;
constexpr float kEndingVolume = 0.8f;

engine::Ref* valueOf(engine::__Dictionary* row, const char* key)
{
    return row ? row->objectForKey(key) : nullptr;
}

/// The row's text for `key`; empty when absent.
std::string storyTextOf(engine::__Dictionary* row, const char* key)
{
    auto* text = dynamic_cast<engine::__String*>(valueOf(row, key));
    return text ? text->getCString() : std::string();
}

// Gives null for a null array, an index past the end, or an element that is not a dictionary.
engine::__Dictionary* rowAt(engine::__Array* rows, ssize_t index)
{
    return rows && index < rows->count() ? dynamic_cast<engine::__Dictionary*>(rows->getObjectAtIndex(index)) : nullptr;
}

engine::Size storyWinSize()
{
    return engine::Director::getInstance()->getWinSize();
}

// A white layer over the whole window at alpha 0; callers fade it in.
engine::LayerColor* clearWhiteLayer()
{
    const engine::Size size = storyWinSize();
    return engine::LayerColor::create(engine::Color4B(255, 255, 255, 0), size.width, size.height);
}

void warnMissing(int chapter, int part, const char* what)
{
    engine::logWarning("StoryLayer: chapter %d part %d: %s", chapter, part, what);
}

/// Warns about a missing first row of the part or of the opening, or a first row without what setting up reads.
void checkFirstRows(int chapter, int part, engine::__Dictionary* first, engine::__Dictionary* openingFirst)
{
    if (!first)
        warnMissing(chapter, part, "no rows");
    else
    {
        for (const char* key : {"chara", "storyBG", "bgm"})
        {
            if (storyTextOf(first, key).empty())
                warnMissing(chapter, part, (std::string("first row without \"") + key + "\"").c_str());
        }
    }
    if (!openingFirst)
    {
        // For part 0 the opening rows are the part's own rows, so their absence was already
        // reported above.
        if (part != 0)
            warnMissing(chapter, 0, "no rows");
    }
    else
    {
        for (const char* key : {"baseChara", "baseBG"})
        {
            if (storyTextOf(openingFirst, key).empty())
                warnMissing(chapter, 0, (std::string("first row without \"") + key + "\"").c_str());
        }
    }
}

} // namespace

// If the layer cannot be built, the empty scene is still returned rather than null.
engine::Scene* StoryLayer::createScene(int part)
{
    engine::Scene* scene = engine::Scene::create();
    StoryLayer* layer = create(&part);
    if (!layer)
    {
        engine::logError("StoryLayer: part %d could not be built", part);
        return scene;
    }
    layer->makeLive();
    scene->addChild(layer);
    return scene;
}

// The part number arrives as an int behind the void pointer; a null pointer selects part 0.
StoryLayer* StoryLayer::create(void* data)
{
    auto* layer = new (std::nothrow) StoryLayer();
    return engine::finishCreate(layer, layer && layer->initWithData(data));
}

StoryLayer::~StoryLayer()
{
    // Stops this layer's voice line when the layer is destroyed.
    engine::experimental::AudioEngine::stop(m_voiceAudioID);
}

bool StoryLayer::initWithData(void* data)
{
    if (!engine::Layer::init())
        return false;
    m_part = data ? *static_cast<int*>(data) : 0;

    LayerInput::listenToTouches(this);
    LayerInput::listenToKeys(this);

    setup();

    GSUtil::getInstance()->setFooterAdVisible(false);
    GSUtil::getInstance()->sendScreenName("故事画面");
    // Only part 0 starts under an opaque white layer; onEnterTransitionDidFinish fades it to clear
    // before the heroine appears.
    if (m_part == 0)
    {
        const engine::Size size = storyWinSize();
        m_startWhiteLayer = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), size.width, size.height);
        addChild(m_startWhiteLayer, 100);
    }
    return true;
}

void StoryLayer::setup()
{
    const engine::Size size = storyWinSize();
    m_contentLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), size.width, size.height);
    addChild(m_contentLayer);

    GameSettings* settings = GameSettings::getInstance();
    // A replay ID of -1 means normal play. Any other value plays that chapter and leaves the saved
    // costume, room and flags in applyOpening unchanged.
    const bool replay = settings->getReplayStoryID() != -1;
    const int chapter = replay ? settings->getReplayStoryID() : settings->getCurrentStoryID();

    engine::RefPtr<StoryInfoDM> script(StoryInfoDM::create());
    // m_storyRows owns the part's rows. onTouchBegan removes each row from the front once it has
    // been read.
    m_storyRows.reset(script->getStoryInfoList(chapter, m_part));
    engine::__Array* opening = script->getStoryInfoList(chapter, 0);
    engine::__Dictionary* openingFirst = rowAt(opening, 0);
    engine::__Dictionary* first = rowAt(m_storyRows.get(), 0);
    checkFirstRows(chapter, m_part, first, openingFirst);
    const std::string chara = storyTextOf(first, "chara");
    const std::string storyBG = storyTextOf(first, "storyBG");
    const std::string bgm = storyTextOf(first, "bgm");

    applyOpening(openingFirst, replay);
    placeScene(chara, storyBG);
    startMusic(bgm);
    if (settings->getStoryBackFlg())
        addBackButton();
}

void StoryLayer::applyOpening(engine::__Dictionary* openingFirst, bool replay)
{
    GameSettings* settings = GameSettings::getInstance();
    const std::string baseChara = storyTextOf(openingFirst, "baseChara");
    const std::string baseBG = storyTextOf(openingFirst, "baseBG");
    // Only part 0 reads charaAction. A value of -1 hides the heroine for the whole part, and any
    // other value, empty included, shows her. Outside a replay the same choice is stored with
    // setAnnDispFlg.
    if (m_part == 0 && valueOf(openingFirst, "charaAction"))
    {
        const std::string action = storyTextOf(openingFirst, "charaAction");
        const bool hidden = !action.empty() && engine::__String(action).intValue() == -1;
        m_showChara = !hidden;
        if (!replay)
            settings->setAnnDispFlg(!hidden);
    }
    if (!replay)
    {
        if (!baseChara.empty())
            settings->setCharaName(baseChara);
        if (!baseBG.empty())
            settings->setBackName(baseBG);
        // The heroine screen's costume and room from now on: kept across a quit in the middle of the story.
        settings->save();
    }
}

void StoryLayer::placeScene(const std::string& chara, const std::string& storyBG)
{
    const engine::Size size = storyWinSize();
    // The heroine starts transparent; onEnterTransitionDidFinish either fades her in or hides her.
    m_girl.reset(Girl::create());
    m_girl->init(m_contentLayer);
    if (engine::Sprite* heroine = getHeroineSprite())
        heroine->setOpacity(0);
    if (!chara.empty())
        m_girl->setChara(chara);

    if (!storyBG.empty())
    {
        if (engine::Sprite* background = engine::Sprite::create(storyBG + ".png"))
        {
            background->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
            addChild(background, -100);
        }
    }

    // A half-dark layer, hidden until the replay menu or the missions popup needs it, at z 20
    // under both.
    m_dimLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120), size.width, size.height);
    m_dimLayer->setVisible(false);
    addChild(m_dimLayer, 20);
}

void StoryLayer::startMusic(const std::string& bgm)
{
    // Fades the current BGM to silence over one second, then starts this part's BGM and raises it
    // to kStoryVolume over two seconds. With an empty bgm nothing new starts, but the volume is
    // still raised.
    runAction(engine::Sequence::create(FadeToVolumeOfBGM::create(1.0f, 0.0f, false),
                                       engine::CallFunc::create(
                                           [this, bgm]
                                           {
                                               if (!bgm.empty())
                                                   GSUtilSound::getInstance()->playBGM(bgm, true, 0.0f);
                                               runAction(FadeToVolumeOfBGM::create(2.0f, kStoryVolume, false));
                                           }),
                                       nullptr));
}

void StoryLayer::addBackButton()
{
    const engine::Size size = storyWinSize();
    if (engine::MenuItemSprite* back =
            TintedButton::create("btn_back.png", [this](engine::Ref* sender) { backTapped(sender); }))
    {
        const engine::Size item = back->getContentSize();
        // Places the button one button size in from the top-right corner.
        back->setPosition(engine::Vec2(size.width - item.width, size.height - item.height));
        engine::Menu* menu = engine::Menu::create(back, nullptr);
        menu->setPosition(getPosition());
        menu->setContentSize(getContentSize());
        addChild(menu);
    }
}

engine::Sprite* StoryLayer::getHeroineSprite() const
{
    return m_girl ? m_girl->getSprite() : nullptr;
}

void StoryLayer::onEnter()
{
    engine::Layer::onEnter();
    // After the first full entry, the bubble and Serifu already exist and are not built again.
    if (m_entered)
        return;
    m_bubble = engine::Sprite::create("bg_serif_100.png");
    if (!m_bubble)
    {
        // The line still shows without its bubble image.
        m_bubble = engine::Sprite::create();
        // A blank 300 by 110 sprite stands in for the bubble, so the line still has a node and a
        // size to work from.
        m_bubble->setTextureRect(engine::Rect(0.0f, 0.0f, 300.0f, 110.0f));
        m_bubble->setOpacity(0);
    }
    // The bubble's centre sits 0.63 of its height plus 50 points above the bottom; with the
    // 110-point fallback that is 119.3 points.
    m_bubble->setPosition(engine::Vec2(storyWinSize().width / 2.0f, 0.63f * m_bubble->getContentSize().height + 50.0f));
    addChild(m_bubble, 10);
    m_serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    m_serifu->initSerifu(m_bubble);
}

void StoryLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    if (m_entered)
        return;
    // Fades the heroine in over one second and then shows the first row, or hides her and shows
    // the row at once.
    auto heroineThenFirstRow = [this]
    {
        engine::Sprite* heroine = getHeroineSprite();
        if (m_showChara && heroine)
            heroine->runAction(engine::Sequence::create(engine::FadeIn::create(1.0f),
                                                        engine::CallFunc::create([this] { showFirstRow(); }), nullptr));
        else
        {
            if (heroine)
                heroine->setVisible(false);
            showFirstRow();
        }
    };
    // In part 0 the heroine waits for the two-second fade of the white layer.
    if (m_part == 0 && m_startWhiteLayer)
        m_startWhiteLayer->runAction(engine::Sequence::create(engine::FadeTo::create(2.0f, 0),
                                                              engine::CallFunc::create(heroineThenFirstRow), nullptr));
    else
        heroineThenFirstRow();
    m_entered = true;
    scheduleUpdate();
}

void StoryLayer::update(float) {}

void StoryLayer::showFirstRow()
{
    engine::__Dictionary* row = rowAt(m_storyRows.get(), 0);
    if (!row)
    {
        // Nothing to tell: the part is over at once.
        endOfPart();
        return;
    }
    dispSerifu();
    // When the first row has a flash, taps stay off; startFlash turns them on at the end of its
    // sequence.
    if (storyTextOf(row, "flash").empty())
        m_tapEnabled = true;
}

// Always shows the front row; onTouchBegan removes the row that was read before calling this.
void StoryLayer::dispSerifu()
{
    engine::__Dictionary* row = rowAt(m_storyRows.get(), 0);
    if (!row)
        return;
    GSUtilSound* sound = GSUtilSound::getInstance();
    m_serifu->dispStorySerifu(row);

    const std::string voice = storyTextOf(row, "voice");
    // A voice of 0 plays nothing. Otherwise any voice still playing is stopped before the new one
    // starts.
    if (!voice.empty() && engine::__String(voice).intValue() != 0)
    {
        engine::experimental::AudioEngine::stop(m_voiceAudioID);
        m_voiceAudioID = sound->playVoice(std::to_string(engine::__String(voice).intValue()));
    }
    const std::string chara = storyTextOf(row, "chara");
    if (!chara.empty())
        m_girl->setChara(chara);
    const std::string action = storyTextOf(row, "charaAction");
    // The character action runs only on rows whose user value is 0 or missing. waitTime, when
    // present, is passed as the delay.
    if (engine::__String(storyTextOf(row, "user")).intValue() == 0 && !action.empty())
    {
        const std::string wait = storyTextOf(row, "waitTime");
        const float delay = wait.empty() ? 0.0f : engine::__String(wait).floatValue();
        m_girl->charaAction(engine::__String(action).intValue(), delay);
    }
    const std::string flash = storyTextOf(row, "flash");
    if (!flash.empty())
        startFlash(flash);
    const std::string music = storyTextOf(row, "changebgm");
    if (!music.empty())
    {
        sound->playBGM(music, true, 0.0f);
        runAction(FadeToVolumeOfBGM::create(2.0f, kStoryVolume, false));
    }
    // Polls every 0.1 seconds until the line has finished typing.
    schedule(static_cast<engine::SEL_SCHEDULE>(&StoryLayer::checkSerifuFinished), 0.1f);
}

// The screen turns white over 2 s, and at 4 s the heroine is made transparent and changed to
// chara. The white clears by 6 s, and taps come back at 7 s. The heroine stays transparent until
// the next tap fades her in through m_heroineFadePending.
void StoryLayer::startFlash(const std::string& chara)
{
    m_tapEnabled = false;
    m_heroineFadePending = true;
    engine::LayerColor* white = clearWhiteLayer();
    addChild(white, 100);
    white->runAction(engine::Sequence::create(engine::FadeIn::create(2.0f), engine::DelayTime::create(2.0f),
                                              engine::CallFunc::create(
                                                  [this, chara]
                                                  {
                                                      if (engine::Sprite* heroine = getHeroineSprite())
                                                          heroine->setOpacity(0);
                                                      m_girl->setChara(chara);
                                                  }),
                                              engine::FadeOut::create(2.0f), engine::DelayTime::create(1.0f),
                                              engine::CallFunc::create(
                                                  [this]
                                                  {
                                                      m_tapEnabled = true;
                                                      if (m_warpParticle)
                                                          m_warpParticle->stopSystem();
                                                  }),
                                              nullptr));
    GSUtilSound::getInstance()->playSE("Sound_Warp", false, 0.2f);
    m_warpParticle.reset(engine::ParticleSystemQuad::create("warp.plist"));
    if (m_warpParticle)
    {
        m_warpParticle->setPositionType(engine::ParticleSystem::PositionType::FREE);
        m_warpParticle->setPosition(engine::Vec2(storyWinSize().width / 2.0f, storyWinSize().height / 2.0f));
        m_warpParticle->setAutoRemoveOnFinish(true);
        addChild(m_warpParticle.get(), 100);
    }
    // The BGM fades to silence over the same two seconds as the white.
    runAction(FadeToVolumeOfBGM::create(2.0f, 0.0f, false));
}

void StoryLayer::checkSerifuFinished(float)
{
    // Once the line has finished, the next mark blinks and the polling stops.
    if (!m_serifu->isSerifuFinished())
        return;
    if (engine::Sprite* mark = m_serifu->getNextMark())
        mark->runAction(engine::RepeatForever::create(engine::Blink::create(0.6f, 1)));
    unschedule(static_cast<engine::SEL_SCHEDULE>(&StoryLayer::checkSerifuFinished));
}

bool StoryLayer::isLineFinished() const
{
    // A label that could not be built has nothing left to type.
    return !m_serifu->getLabel() || m_serifu->isSerifuFinished();
}

bool StoryLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    // Taps are ignored while a flash, the end of the part or an ending is running.
    if (!m_tapEnabled)
        return true;
    if (m_heroineFadePending)
    {
        m_heroineFadePending = false;
        if (engine::Sprite* heroine = getHeroineSprite())
            heroine->runAction(engine::FadeIn::create(1.0f));
    }
    // The first tap on a line that is still typing only completes it; the next tap advances.
    if (!isLineFinished())
    {
        m_serifu->finishSerifu();
        return true;
    }
    if (engine::Sprite* mark = m_serifu->getNextMark())
    {
        mark->stopAllActions();
        mark->setVisible(false);
    }
    engine::experimental::AudioEngine::stop(m_voiceAudioID);
    GSUtilSound::getInstance()->playSE("Sound_SerifuTap", false, 0.05f);
    // Removes the row just read. When that was the last row, the list is empty and the part ends.
    if (m_storyRows && m_storyRows->count() > 0)
    {
        m_storyRows->removeObjectAtIndex(0);
        if (m_storyRows->count() > 0)
        {
            dispSerifu();
            return true;
        }
    }
    endOfPart();
    return true;
}

void StoryLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void StoryLayer::onTouchEnded(engine::Touch*, engine::Event*)
{
    // Only the ending card's tap is handled here, once, after showCard has enabled it.
    if (!m_endingTapEnabled)
        return;
    m_endingTapEnabled = false;
    GSUtilSound* sound = GSUtilSound::getInstance();
    sound->playSE("Sound_Tap", false, 0.2f);
    sound->stopBGM();
    leaveTo(ScreenRegistry::createScene("TitleScene"));
}

void StoryLayer::onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event*)
{
    // The back key quits only when the platform flag is set, and local notifications are scheduled
    // first.
    if (keyCode != engine::EventKeyboard::KeyCode::KEY_BACK || !GameSettings::getInstance()->getPlatformFlg())
        return;
    GSUtil::getInstance()->scheduleLocalNotifications();
    engine::Director::getInstance()->end();
}

void StoryLayer::leaveTo(engine::Scene* scene)
{
    // A second request or a null scene is ignored. m_leaving is only ever set here, so each layer
    // changes scene once through this path.
    if (m_leaving || !scene)
        return;
    m_leaving = true;
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, scene));
}

void StoryLayer::endOfPart()
{
    m_girl->resetPosition();
    m_tapEnabled = false;
    GameSettings* settings = GameSettings::getInstance();
    // A replay ends with the menu and does not advance or save the chapter.
    if (settings->getReplayStoryID() != -1)
    {
        showReplayMenu();
        return;
    }
    if (m_part == 0)
    {
        // In part 0 the tutorial, unless the back flag is set, opens the missions popup. With the
        // back flag set the player goes to the title with the music stopped; otherwise to the lab.
        if (settings->getTutorialFlg() && !settings->getStoryBackFlg())
        {
            openMissions();
            return;
        }
        if (settings->getStoryBackFlg())
        {
            GSUtilSound::getInstance()->stopBGM();
            leaveTo(ScreenRegistry::createScene("TitleScene"));
        }
        else
            leaveTo(ScreenRegistry::createScene("LabScene"));
        return;
    }

    // Only the end of a part other than 0 advances the chapter and saves it.
    const ChapterProgress::Result progress = ChapterProgress::advance();
    // Reaching chapter 10 shows an ending instead of the next title. From chapter 9 the
    // all-chapters flag is still unset, so the first ending plays; finishing chapter 10 sets the
    // flag, so the second ending plays.
    if (progress.nextChapter == ChapterProgress::kLastChapter)
    {
        if (settings->getStoryCompFlg())
            dispEndingSecond();
        else
            dispEndingFirst();
        return;
    }
    engine::LayerColor* white = clearWhiteLayer();
    addChild(white, 100);
    // The screen turns white over two seconds and then shows the next chapter's title. This uses
    // replaceScene directly, not leaveTo, so m_leaving stays unset.
    white->runAction(engine::Sequence::create(
        engine::FadeTo::create(2.0f, 255),
        engine::CallFunc::create([] { engine::Director::getInstance()->replaceScene(StoryTitleScene::createScene()); }),
        nullptr));
    white->runAction(FadeToVolumeOfBGM::create(1.0f, 0.0f, false));
}

void StoryLayer::openMissions()
{
    MissionLayer* missions = MissionLayer::create();
    // If the popup cannot be built, the player goes straight on to the lab instead.
    if (!missions)
    {
        engine::logError("StoryLayer: the missions popup could not be built");
        GSUtilSound::getInstance()->stopBGM();
        leaveTo(ScreenRegistry::createScene("LabScene"));
        return;
    }
    m_dimLayer->setVisible(true);
    engine::Scene* holder = engine::Scene::create();
    holder->addChild(missions);
    // The holder scene sits at z 90, above the dim layer at 20 and below the white layers at 100.
    addChild(holder, 90, kMissionsTag);
    missions->setScale(0.8f);
    // The popup grows from 0.8 to 1.1 and settles at 1.0 over 0.14 seconds.
    missions->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.07f, 1.1f), engine::ScaleTo::create(0.07f, 1.0f), nullptr));
}

void StoryLayer::popupClosed()
{
    GSUtilSound* sound = GSUtilSound::getInstance();
    sound->playSE("Sound_Cancel", false, 0.2f);
    m_dimLayer->setVisible(false);
    // Removes the popup only if it is still attached.
    if (getChildByTag(kMissionsTag))
        removeChildByTag(kMissionsTag, true);
    sound->stopBGM();
    leaveTo(ScreenRegistry::createScene("LabScene"));
}

void StoryLayer::showReplayMenu()
{
    GameSettings* settings = GameSettings::getInstance();
    const int replay = settings->getReplayStoryID();
    m_dimLayer->setVisible(true);

    engine::MenuItemSprite* next = nullptr;
    // Next is left out after part 1 of chapter 10. For part 0 it appears only if the player's
    // current chapter is past the replayed one. For example, replaying chapter 3 part 0 while on
    // chapter 3 shows no Next, but part 1 of chapter 3 does.
    if (!(replay == ChapterProgress::kLastChapter && m_part == 1) &&
        (settings->getCurrentStoryID() > replay || m_part != 0))
        next = TintedButton::create("btn_collect_story.png", [this](engine::Ref* s) { replayNextTapped(s); });
    engine::MenuItemSprite* again =
        TintedButton::create("btn_again.png", [this](engine::Ref* s) { replayAgainTapped(s); });
    engine::MenuItemSprite* back =
        TintedButton::create("btn_story_back.png", [this](engine::Ref* s) { replayBackTapped(s); });

    engine::Vector<engine::MenuItem*> items;
    for (engine::MenuItemSprite* item : {next, again, back})
    {
        if (item)
            items.pushBack(item);
    }
    const float padding = 5.0f;
    engine::Menu* menu = engine::Menu::createWithArray(items);
    menu->alignItemsVerticallyWithPadding(padding);
    menu->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    // A menu is placed by its centre. Centred one back button's height above 100 points, the stack would cover
    // the bubble's last line, which stays to be read: it stands on the bubble instead.
    float stack = -padding;
    // stack is the menu's total height: the item heights plus the padding between them. Three
    // 60-point items give -5 + 3 × 65 = 190.
    for (engine::MenuItem* item : items)
        stack += item->getContentSize().height + padding;
    const float centre = (back ? back->getContentSize().height : 0.0f) + 100.0f;
    const float bubbleTop = m_bubble->getPositionY() + m_bubble->getContentSize().height / 2.0f;
    menu->setPosition(
        engine::Vec2(storyWinSize().width / 2.0f, LayoutFit::keepAbove({stack, centre}, bubbleTop, padding).centre));
    addChild(menu, 20);
}

void StoryLayer::replayNextTapped(engine::Ref*)
{
    if (m_leaving)
        return;
    GSUtilSound* sound = GSUtilSound::getInstance();
    GameSettings* settings = GameSettings::getInstance();
    sound->playSE("Sound_Tap", false, 0.2f);
    int replay = settings->getReplayStoryID();
    // After part 1 comes part 0 of the next chapter; after part 0 comes part 1 of the same
    // chapter.
    if (m_part == 1)
    {
        replay += 1;
        settings->setReplayStoryID(replay);
    }
    int part = m_part == 1 ? 0 : 1;
    // The new-mark key is chapter × 100 + part, so chapter 4 part 1 clears mark 401.
    settings->setCollectionZukanNewMark(replay * 100 + part, false);
    sound->stopBGM();
    leaveTo(createScene(part));
}

void StoryLayer::replayAgainTapped(engine::Ref*)
{
    if (m_leaving)
        return;
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    GSUtilSound::getInstance()->stopBGM();
    leaveTo(createScene(m_part));
}

void StoryLayer::replayBackTapped(engine::Ref*)
{
    if (m_leaving)
        return;
    GSUtil* util = GSUtil::getInstance();
    GSUtilSound* sound = GSUtilSound::getInstance();
    sound->playSE("Sound_Cancel", false, 0.2f);
    // Clearing the replay ID returns the game to normal play for the next story screen.
    GameSettings::getInstance()->setReplayStoryID(-1);
    sound->stopBGM();
    util->setFooterAdVisible(true);
    leaveTo(ScreenRegistry::createScene("CollectionStoryLayer"));
}

void StoryLayer::backTapped(engine::Ref*)
{
    GSUtilSound* sound = GSUtilSound::getInstance();
    sound->playSE("Sound_Cancel", false, 0.2f);
    GameSettings* settings = GameSettings::getInstance();
    // When the back flag is already clear, only the cancel sound plays.
    if (!settings->getStoryBackFlg())
        return;
    settings->setStoryBackFlg(false);
    sound->stopBGM();
    leaveTo(ScreenRegistry::createScene("TitleScene"));
}

void StoryLayer::dispEndingFirst()
{
    GameSettings::getInstance()->setEndingFirstFlg(true);
    // The fade-out runs on the heroine when there is one, else on the layer, so the card still
    // follows after two seconds.
    engine::Node* carrier = getHeroineSprite();
    auto* sequence =
        engine::Sequence::create(engine::FadeOut::create(1.0f), engine::DelayTime::create(1.0f),
                                 engine::CallFunc::create([this] { whiteOut("prdct_tobe.png"); }), nullptr);
    if (carrier)
        carrier->runAction(sequence);
    else
        runAction(sequence);
    m_serifu->clearSerifu();
    m_bubble->runAction(engine::FadeOut::create(1.0f));
}

void StoryLayer::dispEndingSecond()
{
    whiteOut("prdct_end.png");
}

// The screen turns white over 2 s and stays 2 s before the card appears; meanwhile the BGM rises
// to kEndingVolume.
void StoryLayer::whiteOut(const std::string& card)
{
    engine::LayerColor* white = clearWhiteLayer();
    addChild(white, 100);
    white->runAction(engine::Sequence::create(engine::FadeTo::create(2.0f, 255), engine::DelayTime::create(2.0f),
                                              engine::CallFunc::create([this, card] { showCard(card); }), nullptr));
    white->runAction(FadeToVolumeOfBGM::create(2.0f, kEndingVolume, false));
}

void StoryLayer::showCard(const std::string& card)
{
    engine::Sprite* sprite = engine::Sprite::create(card);
    if (!sprite)
        sprite = engine::Sprite::create(); // keeps the timing without the picture
    sprite->setPosition(engine::Vec2(storyWinSize().width / 2.0f, storyWinSize().height / 2.0f));
    sprite->setOpacity(0);
    addChild(sprite, 100);
    // The card fades in over 2 s and holds 3 s before a tap can leave, so the first tap counts 9 s
    // after whiteOut began.
    sprite->runAction(engine::Sequence::create(engine::FadeTo::create(2.0f, 255), engine::DelayTime::create(3.0f),
                                               engine::CallFunc::create([this] { m_endingTapEnabled = true; }),
                                               nullptr));
    sprite->runAction(FadeToVolumeOfBGM::create(2.0f, kEndingVolume, false));
}
