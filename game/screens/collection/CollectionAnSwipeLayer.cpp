/*
 * Runs the heroine gallery screen. `setup` adds the backgrounds, voice data and footer. The first
 * `onEnter` then builds the voice text box and its ticker, the buttons, the screen bands, the
 * circular pager of `CollectionAnLayer` pages and the dim layer, and none of these is rebuilt
 * later. Page changes arrive through the pager delegate in `pageChanged`, which enables the
 * current page's arrows and re-targets its neighbours, and the arrows come back through `prevPage`
 * and `nextPage`. `m_voiceId`, `m_audioId` and the play toggle are shared by `showVoiceText`,
 * `playTapped` and `setupVoice`. Zoom mode (`zoomTapped`) and the voice list (`setPopupLocked`)
 * both hide or lock controls and stop paging.
 */
#include "game/screens/collection/CollectionAnSwipeLayer.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemToggle.h"
#include "engine/ui/extension/ScrollView.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/VoiceZukanDM.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/MoveTiledSprite.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/ScreenFactory.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/collection/CircularPages.h"
#include "game/screens/collection/CollectionAnLayer.h"
#include "game/screens/collection/CollectionVoice.h"
#include "game/screens/collection/CollectionWidgets.h"

#include <cstdint>

using engine::experimental::AudioEngine;

namespace
{

const char* const kAnSwipeLayerName = "CollectionAnSwipeLayer";
/// The voice line's size, and where each run of the ticker starts it in the strip.
constexpr float kVoiceSize = 12.0f;
const engine::Vec2 kVoiceStart(30.0f, 2.0f);

engine::Sprite* swipeFrame(const std::string& name)
{
    return CollectionWidgets::frameSprite(name, kAnSwipeLayerName);
}

engine::MenuItemSprite* anSwipeButton(const std::string& frame, const engine::MenuItemSprite::Callback& callback)
{
    return CollectionWidgets::button(frame, callback, kAnSwipeLayerName);
}

} // namespace

engine::Scene* CollectionAnSwipeLayer::createScene()
{
    return ScreenFactory::createScene<CollectionAnSwipeLayer>();
}

CollectionAnSwipeLayer* CollectionAnSwipeLayer::create()
{
    auto* layer = new (std::nothrow) CollectionAnSwipeLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

CollectionAnSwipeLayer::~CollectionAnSwipeLayer()
{
    // Stopping also drops the finish callback, which points here.
    AudioEngine::stop(m_audioId);
}

bool CollectionAnSwipeLayer::init()
{
    if (!engine::Layer::init())
        return false;
    setName("CollectionAnSwipeLayer");
    // With swallowing on and `onTouchBegan` returning true, every touch that reaches this layer is
    // claimed; the touch handlers do nothing else.
    LayerInput::listenToTouches(this, LayerInput::Touches::Swallow);
    setup();
    return true;
}

bool CollectionAnSwipeLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

void CollectionAnSwipeLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void CollectionAnSwipeLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void CollectionAnSwipeLayer::setup()
{
    m_voiceDM.reset(VoiceDM::create());
    m_pageMap[engine::StringUtils::format("page_%d", 1)] = engine::Value(0);
    m_pageMap[engine::StringUtils::format("page_%d", 2)] = engine::Value(1);

    // Both backgrounds go at z −100, behind everything the screen adds later.
    addChild(engine::LayerColor::create(engine::Color4B(255, 193, 218, 255)), -100);
    if (MoveTiledSprite* tiles = MoveTiledSprite::createWithFrame("UI.png", "bg_voice.png", 0.25f, 315.0f))
        addChild(tiles, -100);
    // The footer is given tab number 3 through a pointer to this local.
    int tab = 3;
    m_footer = MenuComponent::create(&tab);
    addComponent(m_footer);
}

void CollectionAnSwipeLayer::onEnter()
{
    engine::Layer::onEnter();
    // This flag is reset on every entry, including the return from the pushed profile scene, so
    // the profile button works again.
    m_profileOpening = false;
    // Everything below runs on the first entry only.
    if (m_builtFlg)
        return;
    m_builtFlg = true;
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    if (m_voiceId == -1)
    {
        // Picks the lowest id that has a "ZukanID_<id>" entry, scanning 38 ids when
        // getVoiceCompFlg is set and 37 otherwise; if none has one, m_voiceId stays −1.
        const int voices = GameSettings::getInstance()->getVoiceCompFlg() ? 38 : 37;
        engine::__Dictionary* record = VoiceZukanDM::getInstance()->getDict();
        for (int id = 0; id < voices && m_voiceId == -1; ++id)
        {
            if (record->objectForKey(engine::StringUtils::format("ZukanID_%d", id)))
                m_voiceId = id;
        }
    }

    m_textBox = swipeFrame("textbox.png");
    const engine::Size box = m_textBox->getContentSize();
    // With no footer, the menu y counts as 0.
    const float menuY = m_footer ? m_footer->getMenuPosY() : 0.0f;
    // The box sits 50 points above the footer's menu, plus 0.6 of its own height.
    m_textBox->setPosition(engine::Vec2(win.width / 2.0f, menuY + 50.0f + box.height * 0.6f));
    addChild(m_textBox, 1);
    engine::ClippingNode* clip = engine::ClippingNode::create();
    clip->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    clip->setContentSize(win);
    clip->setPosition(engine::Vec2(0.0f, 0.0f));
    // The stencil is the same box image at 95%, centred in the box's own coordinates, so the
    // ticker is cut off just inside the box's edges. The 0.01 alpha threshold clips to the image's
    // visible pixels, not its rectangle.
    engine::Sprite* stencil = swipeFrame("textbox.png");
    stencil->setScale(0.95f);
    stencil->setPosition(engine::Vec2(box.width / 2.0f, box.height / 2.0f));
    clip->setStencil(stencil);
    clip->setAlphaThreshold(0.01f);
    m_textBox->addChild(clip);
    m_voiceLabel = CollectionWidgets::label("", kVoiceSize, kAnSwipeLayerName);
    m_voiceLabel->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    m_voiceLabel->setPosition(kVoiceStart);
    clip->addChild(m_voiceLabel);
    if (m_voiceId == -1)
        m_textBox->setOpacity(120);

    // The title must exist before `buildButtons`, which places the profile and back buttons from
    // its position.
    m_titleSprite = CollectionWidgets::title("ttl_an.png", kAnSwipeLayerName);
    addChild(m_titleSprite, 1);

    buildButtons(m_textBox->getPositionY());
    // The bands are measured only once the title and the back button exist.
    m_bands = MenuComponent::measureBands(this, CollectionWidgets::topRowBottom(m_titleSprite, m_backItem));
    buildPages();

    // At z 50, the dim layer covers the pages and the z 1 controls while the voice list is open.
    m_dimLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120));
    m_dimLayer->setVisible(false);
    addChild(m_dimLayer, 50);

    if (m_voiceId != -1)
        showVoiceText();
    // From here `update` runs every frame.
    scheduleUpdate();
}

void CollectionAnSwipeLayer::buildButtons(float textBoxY)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 title = m_titleSprite->getPosition();
    const float titleWidth = m_titleSprite->getContentSize().width;

    m_profileItem = anSwipeButton("btn_profile.png", [this](engine::Ref* sender) { profileTapped(sender); });
    // Measured from the title's right end, not its middle: the title is anchored at its left edge, and from the
    // middle the button would cover its second half.
    m_profileItem->setPosition(
        engine::Vec2(title.x + titleWidth + m_profileItem->getContentSize().width * 0.6f, title.y - 1.0f));
    m_backItem = CollectionWidgets::backButton(
        title.y, [this](engine::Ref* sender) { backTapped(sender); }, kAnSwipeLayerName);
    m_voiceItem = anSwipeButton("btn_voice.png", [this](engine::Ref* sender) { voiceTapped(sender); });
    // The voice and zoom buttons share an x of 0.8 of the voice button's width; the play toggle is
    // inset the same way from the right edge.
    const float voiceX = m_voiceItem->getContentSize().width * 0.8f;
    m_voiceItem->setPosition(engine::Vec2(voiceX, textBoxY));

    m_playToggle = CollectionWidgets::toggle(
        "btn_saisei_off.png", "btn_saisei_on.png", [this](engine::Ref* sender) { playTapped(sender); },
        kAnSwipeLayerName);
    m_playToggle->setPosition(engine::Vec2(win.width - m_playToggle->getContentSize().width * 0.8f, textBoxY));
    m_zoomItem = anSwipeButton("btn_zoom.png", [this](engine::Ref* sender) { zoomTapped(sender); });
    // The zoom button sits 1.2 of its own height above the voice button's y.
    m_zoomItem->setPosition(engine::Vec2(voiceX, textBoxY + m_zoomItem->getContentSize().height * 1.2f));
    if (m_voiceId == -1)
    {
        m_voiceItem->setEnabled(false);
        m_voiceItem->setOpacity(120);
        m_playToggle->setVisible(false);
    }

    // Back lives in its own menu because zoom mode hides m_controlMenu, and back must stay
    // tappable then to leave zoom mode.
    engine::Menu* backMenu = CollectionWidgets::windowMenu();
    backMenu->addChild(m_backItem, 1);
    addChild(backMenu, 1);
    m_controlMenu = CollectionWidgets::windowMenu();
    for (engine::MenuItem* item :
         std::initializer_list<engine::MenuItem*>{m_playToggle, m_voiceItem, m_zoomItem, m_profileItem})
        m_controlMenu->addChild(item);
    addChild(m_controlMenu, 1);
}

void CollectionAnSwipeLayer::buildPages()
{
    // Each page starts on picture 1, and `pageChanged` gives the neighbours their real numbers;
    // the local int is read by the page's init during create.
    m_pager = CircularPages::build(this, this,
                                   []
                                   {
                                       int picture = 1;
                                       return CollectionAnLayer::create(&picture);
                                   });
}

void CollectionAnSwipeLayer::onEnterTransitionDidFinish()
{
    // Kept from the children on purpose: the pages' lock look is set by the page changes alone.
}

void CollectionAnSwipeLayer::update(float)
{
    GameSettings* settings = GameSettings::getInstance();
    // The background flag is consumed once.
    if (!settings->getBackgroundFlg())
        return;
    settings->setBackgroundFlg(false);
    // A hidden control menu means zoom mode is on, and then the footer ad is hidden again.
    if (m_controlMenu && !m_controlMenu->isVisible())
        GSUtil::getInstance()->setFooterAdVisible(false);
}

void CollectionAnSwipeLayer::showVoiceText()
{
    engine::__Dictionary* row = m_voiceDM->getVoiceById(m_voiceId);
    // A missing row is only logged; the label is still reset and its ticker restarted.
    if (!row)
        engine::logWarning("CollectionAnSwipeLayer: no voice %d", m_voiceId);
    // Stopping the old ticker first keeps a second call from running two at once.
    m_voiceLabel->stopAllActions();
    // Whole size, from the ticker's start: a line longer than the strip is carried through it by the ticker.
    m_voiceLabel->setString(GSUtil::replaceAll(CollectionWidgets::rowText(row, "word"), "\n", ""));
    m_voiceLabel->setPosition(kVoiceStart);
    const engine::Vec2 start = kVoiceStart;
    const float width = m_voiceLabel->getContentSize().width;
    engine::Label* label = m_voiceLabel;
    // Each run waits 1 s, slides left by 1.2 times the text width over 7 s, then snaps back, so a
    // 300-point line moves 360 points. The reset captures the label and start by value, and
    // UINT32_MAX repeats keep it going.
    m_voiceLabel->runAction(engine::Repeat::create(
        engine::Sequence::create(engine::DelayTime::create(1.0f),
                                 engine::MoveBy::create(7.0f, engine::Vec2(-1.2f * width, 0.0f)),
                                 engine::CallFunc::create([label, start] { label->setPosition(start); }), nullptr),
        UINT32_MAX));
}

CollectionAnLayer* CollectionAnSwipeLayer::pageWithTag(int tag) const
{
    return CircularPages::withTag<CollectionAnLayer>(m_pager, tag);
}

void CollectionAnSwipeLayer::scrollLayerScrollingStarted(engine::PagedScrollLayer*) {}

void CollectionAnSwipeLayer::scrollLayerScrolledToPageNumber(engine::PagedScrollLayer* sender, int pageTag)
{
    pageChanged(sender, pageTag);
}

void CollectionAnSwipeLayer::pageChanged(engine::PagedScrollLayer* pager, int page)
{
    // The tag is recorded even while paging is locked or the pager is null, so `prevPage` and
    // `nextPage` always start from the latest page.
    m_currentPage = page;
    if (m_pageLockFlg || !pager)
        return;
    CollectionAnLayer* shown = pageWithTag(page);
    if (!shown)
        return;
    // The new page's arrows work again, and its view takes no touches until zoom mode turns them
    // on.
    shown->getMenu()->setEnabled(true);
    shown->getScrollView()->setTouchEnabled(false);

    const int picture = shown->getPictureNo();
    if (CollectionAnLayer* before = pageWithTag(CircularPages::before(pager, page)))
    {
        // With 6 pictures, picture 1 gets neighbours 6 and 2, and picture 6 gets 5 and 1.
        before->setPictureNo(picture < 2 ? m_pictureCnt : picture - 1);
        // Each neighbour refreshes at once with its new number.
        before->refresh();
    }
    if (CollectionAnLayer* after = pageWithTag(CircularPages::after(pager, page)))
    {
        after->setPictureNo(picture >= m_pictureCnt ? 1 : picture + 1);
        after->refresh();
    }
    // Paging is released. A change that lands during zoom mode then leaves zoom mode, whose
    // leaving path also keeps paging released.
    pager->setMoving(false);
    if (m_zoomFlg)
        zoomTapped(nullptr);
}

void CollectionAnSwipeLayer::prevPage()
{
    // Turns from the recorded current tag to the tag on its left.
    CircularPages::turnTo(m_pager, CircularPages::before(m_pager, m_currentPage));
}

void CollectionAnSwipeLayer::nextPage()
{
    CircularPages::turnTo(m_pager, CircularPages::after(m_pager, m_currentPage));
}

void CollectionAnSwipeLayer::playTapped(engine::Ref*)
{
    engine::__Dictionary* row = m_voiceDM->getVoiceById(m_voiceId);
    if (!row)
    {
        engine::logWarning("CollectionAnSwipeLayer: no voice %d", m_voiceId);
        // With no row the toggle is set back to not playing, and nothing plays.
        m_playToggle->setSelectedIndex(0);
        return;
    }
    // `atoi` gives 0 for non-numeric text; the type goes to `playVoice` as its decimal string.
    const int type = std::atoi(CollectionWidgets::rowText(row, "typeno").c_str());
    // The toggle shows playing and is disabled while the voice runs. Any voice still playing is
    // stopped before the new one starts.
    m_playToggle->setSelectedIndex(1);
    m_playToggle->setEnabled(false);
    AudioEngine::stop(m_audioId);
    m_audioId = GSUtilSound::getInstance()->playVoice(engine::StringUtils::format("%d", type));
    if (m_audioId == AudioEngine::INVALID_AUDIO_ID)
    {
        // No voice started (effects off, or no file): no end notice will come to re-arm the button.
        m_playToggle->setSelectedIndex(0);
        m_playToggle->setEnabled(true);
        return;
    }
    // When the voice ends on its own, the id is cleared and the toggle is enabled again.
    AudioEngine::setFinishCallback(m_audioId,
                                   [this](int, const std::string&)
                                   {
                                       m_audioId = AudioEngine::INVALID_AUDIO_ID;
                                       m_playToggle->setSelectedIndex(0);
                                       m_playToggle->setEnabled(true);
                                   });
}

void CollectionAnSwipeLayer::setupVoice(int voiceId)
{
    // The id is set before `showVoiceText` and `playTapped` read it; closing the list last also
    // unlocks the screen.
    m_voiceId = voiceId;
    showVoiceText();
    playTapped(nullptr);
    closeVoiceList();
}

void CollectionAnSwipeLayer::setPopupLocked(bool locked)
{
    // Each piece is set from `locked` alone, so repeated calls leave the same state;
    // setMoving(true) holds the pager still.
    m_dimLayer->setVisible(locked);
    m_controlMenu->setEnabled(!locked);
    m_backItem->setEnabled(!locked);
    if (m_footer && m_footer->getMenu())
        m_footer->getMenu()->setEnabled(!locked);
    m_pager->setMoving(locked);
}

void CollectionAnSwipeLayer::voiceTapped(engine::Ref*)
{
    // Only one popup is open at a time: a child with PopupHolder's tag means the list is already
    // showing.
    if (getChildByTag(PopupHolder::kTag))
        return;
    CollectionVoice* list = CollectionVoice::create();
    if (!list)
        return;
    // The list is given the bands measured on the first entry.
    list->setHostBands(m_bands);
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    setPopupLocked(true);
    PopupHolder::open(this, list, 60);
}

void CollectionAnSwipeLayer::closeVoiceList()
{
    // Unlocking happens even when no popup is open.
    setPopupLocked(false);
    if (getChildByTag(PopupHolder::kTag))
        removeChildByTag(PopupHolder::kTag);
}

void CollectionAnSwipeLayer::zoomTapped(engine::Ref*)
{
    GSUtil* util = GSUtil::getInstance();
    GSUtilSound* sound = GSUtilSound::getInstance();
    CollectionAnLayer* page = currentPageLayer();
    // Each call flips zoom mode. Entering hides the footer parts, the footer ad and the title,
    // stops paging, and lets the current page's view take pinch and pan touches; leaving undoes
    // each.
    const bool entering = !m_zoomFlg;
    sound->playSE(entering ? "Sound_Tap" : "Sound_Cancel", false, 0.2f);
    if (m_footer)
    {
        for (engine::Node* part :
             {static_cast<engine::Node*>(m_footer->getMenu()), static_cast<engine::Node*>(m_footer->getNaviBg()),
              static_cast<engine::Node*>(m_footer->getBannerAd())})
        {
            if (part)
                part->setVisible(!entering);
        }
    }
    util->setFooterAdVisible(!entering);
    m_pager->setMoving(entering);
    m_titleSprite->setVisible(!entering);
    if (page)
        page->getScrollView()->setTouchEnabled(entering);
    // These two are flipped from their own current visibility; `backTapped` and `update` treat a
    // hidden control menu as the sign of zoom mode.
    m_controlMenu->setVisible(!m_controlMenu->isVisible());
    m_textBox->setVisible(!m_textBox->isVisible());
    m_zoomFlg = entering;
}

void CollectionAnSwipeLayer::backTapped(engine::Ref* sender)
{
    // In zoom mode, back leaves zoom mode instead of the screen.
    if (!m_controlMenu->isVisible())
    {
        zoomTapped(sender);
        return;
    }
    // m_leaving keeps a second tap from starting a second fade.
    if (m_leaving)
        return;
    m_leaving = true;
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    CollectionWidgets::fadeTo("CollectionScene");
}

void CollectionAnSwipeLayer::profileTapped(engine::Ref*)
{
    // A second tap before the profile arrives would push it twice.
    if (m_profileOpening)
        return;
    m_profileOpening = true;
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // The profile scene is pushed with a 0.5 s fade, so popping it returns here and `onEnter`
    // clears the guard.
    engine::Director::getInstance()->pushScene(
        engine::TransitionFade::create(0.5f, ScreenRegistry::createScene("ProfileLayer")));
}
