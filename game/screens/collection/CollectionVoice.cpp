/*
 * Shows the voice lines in a scrolling list on a panel, one row per voice ID. Locked rows show a
 * line of question marks and have no callback. init calls setup, which loads the voice and
 * voice-record models and builds the panel with its back button; setStage builds the rows and
 * scroll view on the first onEnter, and each later entry restores the last scroll position. Every
 * scroll event copies the position to the live CollectionAnSwipeLayer, whose stored offset a
 * rebuilt list opens at. A tap on an unlocked row clears its new mark, records it as heard and
 * asks the gallery to set up that voice, while back asks the gallery to close the list.
 */
#include "game/screens/collection/CollectionVoice.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/collection/CollectionAnSwipeLayer.h"
#include "game/screens/collection/CollectionWidgets.h"

#include <algorithm>

namespace
{

const char* const kVoiceName = "CollectionVoice";
const engine::Color4B kTextColour(90, 60, 60, 255);
/// Where a row's text stands, its box's bottom left corner in the row.
const engine::Vec2 kTextPlace(10.0f, 15.0f);

// Key of a voice's entry in the voice-record dictionary. An entry that is present means unlocked,
// and the value "1" means heard.
std::string voiceKey(int id)
{
    return engine::StringUtils::format("ZukanID_%d", id);
}

std::string lockedText()
{
    // Placeholder text for a locked row: 34 full-width question marks.
    std::string text;
    for (int i = 0; i < 34; ++i)
        text += "？";
    return text;
}

} // namespace

CollectionVoice* CollectionVoice::create()
{
    auto* list = new (std::nothrow) CollectionVoice();
    return engine::finishCreate(list, list && list->init());
}

CollectionVoice::~CollectionVoice() = default;

bool CollectionVoice::init()
{
    if (!engine::Layer::init())
        return false;
    setName("CollectionVoice");
    LayerInput::listenToTouches(this);
    setup();
    return true;
}

// Claims each touch that starts on the layer; the moved and ended handlers do nothing with it.
bool CollectionVoice::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

void CollectionVoice::onTouchMoved(engine::Touch*, engine::Event*) {}

void CollectionVoice::onTouchEnded(engine::Touch*, engine::Event*) {}

void CollectionVoice::setup()
{
    m_voiceDM.reset(VoiceDM::create());
    m_voiceZukanDM.reset(VoiceZukanDM::create());

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_panel = CollectionWidgets::imageSprite("bg_zukan_voice.png", kVoiceName);
    const engine::Size panel = m_panel->getContentSize();
    // A pad raises the panel: its centre sits 0.6 rather than 0.7 panel heights below the window's
    // top, so its top edge is 0.1 rather than 0.2 panel heights down.
    const float rise = GameSettings::getInstance()->getPadFlg() ? 0.6f : 0.7f;
    m_panel->setPosition(engine::Vec2(win.width / 2.0f, win.height - rise * panel.height));
    addChild(m_panel, -100);

    m_backItem = CollectionWidgets::button(
        "btn_back.png", [this](engine::Ref* sender) { backTapped(sender); }, kVoiceName);
    const engine::Size back = m_backItem->getContentSize();
    // The back button sits in the panel's top-right corner, in panel coordinates.
    m_backItem->setPosition(engine::Vec2(panel.width - back.width / 2.0f, panel.height - back.height / 2.0f));
    m_menu = CollectionWidgets::windowMenu();
    m_menu->addChild(m_backItem);
    m_panel->addChild(m_menu, 1);
}

void CollectionVoice::setHostBands(const ScreenBands& host)
{
    // The panel hangs from where it was placed, or from under the host's top row where that is lower, and keeps
    // above the banner strip: smaller where the room between them is short.
    const float height = m_panel->getContentSize().height;
    const float centre = m_panel->getPositionY();
    // top is the lower of the panel's current top edge and the host's top less kGap. LayoutFit
    // then fits the panel between that top and host.bottom(), and the scale and centre it returns
    // are applied.
    const float top = std::min(centre + height / 2.0f, host.top() - LayoutFit::kGap);
    const LayoutFit::Result fit = LayoutFit::hangAt({height, centre, m_panel->getScale()}, top, host.bottom());
    m_panel->setScale(fit.scale);
    m_panel->setPositionY(fit.centre);
}

void CollectionVoice::onEnter()
{
    engine::Layer::onEnter();
    // The first entry builds the list; later entries only put it back at m_scrollPosY.
    if (!m_setupFlg)
    {
        m_setupFlg = true;
        setStage();
        return;
    }
    if (m_scrollView)
        m_scrollView->setInnerContainerPosition(engine::Vec2(0.0f, m_scrollPosY));
}

bool CollectionVoice::hasVoiceZukanID(int id) const
{
    // Tests only that the key is present, whatever its value.
    return m_voiceZukanDM->getDict()->objectForKey(voiceKey(id)) != nullptr;
}

int CollectionVoice::getVoiceZukanValue(int id) const
{
    auto* value = dynamic_cast<engine::__String*>(m_voiceZukanDM->getDict()->objectForKey(voiceKey(id)));
    // Returns 0 when the entry is missing or is not a string.
    return value ? value->intValue() : 0;
}

void CollectionVoice::setVoiceListened(int id)
{
    m_voiceZukanDM->getDict()->setObject(engine::__String::create("1"), voiceKey(id));
    // Saves never run inside a touch handler; the list may be gone by then, the shared record is not.
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        [] { VoiceZukanDM::getInstance()->save(); });
}

void CollectionVoice::setStage()
{
    // A rebuild first removes the previous menu and scroll view.
    if (m_scrollView)
    {
        m_scrollMenu->removeFromParentAndCleanup(true);
        m_scrollView->cleanup();
        m_scrollView->removeFromParent();
        m_scrollView = nullptr;
    }
    m_valueList.clear();

    // A completed voice set adds one more row: 38 rather than 37, covering IDs 0 to 37.
    const int rows = GameSettings::getInstance()->getVoiceCompFlg() ? 38 : 37;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("bg_list.png");
    // Falls back to 280 by 60 when the frame is not in the cache.
    const engine::Size row = frame ? frame->getOriginalSize() : engine::Size(280.0f, 60.0f);
    const engine::Size panel = m_panel->getContentSize();
    // For example, 37 rows 60 points high give a list 2530.8 points high.
    const float listHeight = rows * row.height * 1.14f;

    engine::Vector<engine::MenuItem*> items;
    for (int i = 0; i < rows; ++i)
    {
        const bool unlocked = hasVoiceZukanID(i);
        engine::MenuItemSprite* item = CollectionWidgets::button(
            "bg_list.png", [this](engine::Ref* sender) { voiceTapped(sender); }, kVoiceName);
        item->setTag(i);
        // With 60-point rows in a 2530.8-point list, row 0's centre is at 2488.8 and row 36's at
        // 48. The pitch of 1.13 row heights is a little under the 1.14 used for the height.
        item->setPosition(engine::Vec2(panel.width / 2.0f, listHeight - 0.7f * row.height - i * 1.13f * row.height));

        engine::Sprite* icon = CollectionWidgets::frameSprite(unlocked ? "ico_voice.png" : "ico_rock.png", kVoiceName);
        // The icon's centre sits one icon width in from the row's right edge.
        icon->setPosition(engine::Vec2(row.width - icon->getContentSize().width, row.height / 2.0f));
        item->addChild(icon);

        std::string text = lockedText();
        if (unlocked)
        {
            // An unlocked ID with no voice data shows empty text rather than the placeholder.
            if (engine::__Dictionary* voice = m_voiceDM->getVoiceById(i))
                text = GSUtil::replaceAll(CollectionWidgets::rowText(voice, "word"), "\n", "");
            else
                text.clear();
        }
        engine::Label* label = CollectionWidgets::label(text, 14.0f, kVoiceName);
        // The text wraps before the icon: nine tenths of the row would run its line ends under it.
        const float iconLeft = icon->getPositionX() - icon->getContentSize().width / 2.0f;
        // The 10 matches kTextPlace.x, so the text's right end stays kGap short of the icon's left
        // edge.
        label->setDimensions(std::min(0.9f * row.width, iconLeft - LayoutFit::kGap - 10.0f), 0.0f);
        label->setLineBreakWithoutSpace(true);
        label->setLineHeight(30.0f);
        // The rows are light: the text is drawn dark to be read on them.
        label->setTextColor(kTextColour);
        label->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        // Glyphs that would pass the row's top (a text of more lines than the rows are made for) would run into the
        // row above: such a text comes down just far enough to end there.
        float textY = kTextPlace.y;
        const engine::Rect ink = label->getTextBounds();
        if (ink.size.height > 0.0f && textY + ink.getMaxY() > row.height)
            textY = std::max(-ink.getMinY(), row.height - ink.getMaxY());
        label->setPosition(engine::Vec2(kTextPlace.x, textY));
        item->addChild(label);

        if (unlocked)
        {
            engine::Sprite* mark = CollectionWidgets::frameSprite("ing_new.png", kVoiceName);
            const engine::Size size = mark->getContentSize();
            mark->setPosition(engine::Vec2(row.width - size.width / 2.0f, row.height - size.height / 2.0f));
            // The new mark shows until the voice is heard; z 100 keeps it above the icon and text.
            mark->setVisible(getVoiceZukanValue(i) == 0);
            item->addChild(mark, 100, kNewMarkTag);
        }
        else
        {
            // Pressing shows the pressed look and nothing else.
            item->setCallback(nullptr);
        }
        items.pushBack(item);
    }

    m_listLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), panel.width, listHeight);
    m_scrollMenu = ScrollMenu::createWithArray(items);
    m_scrollMenu->setPosition(m_listLayer->getPosition());
    m_scrollMenu->setContentSize(m_listLayer->getContentSize());

    CollectionAnSwipeLayer* gallery = CollectionAnSwipeLayer::getInstance();
    // Without a live gallery the list opens at its top, since 1.0 is positive and so takes the
    // jumpToTop branch.
    const float offset = gallery ? gallery->getVoiceListOffset() : 1.0f;

    m_scrollView = ScrollViewEx::create(m_scrollMenu);
    m_scrollView->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    // Anchored at its top at 0.88 of the panel's height and 0.8 of it tall, so the view ends 0.08
    // panel heights above the panel's bottom.
    m_scrollView->setPosition(engine::Vec2(0.51f * panel.width, 0.88f * panel.height));
    m_scrollView->setContentSize(engine::Size(panel.width, 0.8f * panel.height));
    m_scrollView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    m_scrollView->setBounceEnabled(true);
    m_scrollView->setInnerContainerSize(m_listLayer->getContentSize());
    m_scrollView->addChild(m_listLayer);
    m_scrollView->setScrollBarEnabled(false);
    m_scrollView->addEventListener([this](engine::Ref* sender, engine::ui::ScrollView::EventType type)
                                   { scrollViewEvent(sender, static_cast<int>(type)); });
    m_panel->addChild(m_scrollView);
    if (offset <= 0.0f)
        m_scrollView->setInnerContainerPosition(engine::Vec2(0.0f, offset));
    else
        m_scrollView->jumpToTop();
    // Records the opening place so a later onEnter restores it even when no scroll event comes.
    m_scrollPosY = m_scrollView->getInnerContainerPosition().y;
}

void CollectionVoice::scrollViewEvent(engine::Ref*, int)
{
    // Every scroll event, of any type, records the place both here and in the gallery.
    const float y = m_scrollView->getInnerContainerPosition().y;
    m_scrollPosY = y;
    if (CollectionAnSwipeLayer* gallery = CollectionAnSwipeLayer::getInstance())
        gallery->setVoiceListOffset(y);
}

void CollectionVoice::voiceTapped(engine::Ref* sender)
{
    auto* row = dynamic_cast<engine::Node*>(sender);
    if (!row)
        return;
    // The gallery closes this list before the tap returns.
    engine::RefPtr<CollectionVoice> keep(this);
    // The row's tag is its voice ID.
    m_selectVoiceID = row->getTag();
    engine::Node* mark = row->getChildByTag(kNewMarkTag);
    // Only an unlocked, unheard row has a visible mark. Locked rows have no callback and never
    // reach this method.
    if (mark && mark->isVisible())
    {
        mark->setVisible(false);
        setVoiceListened(m_selectVoiceID);
    }
    if (CollectionAnSwipeLayer* gallery = CollectionAnSwipeLayer::getInstance())
        gallery->setupVoice(m_selectVoiceID);
}

void CollectionVoice::backTapped(engine::Ref*)
{
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    // Closing is left to the gallery; with no live gallery only the sound plays.
    if (CollectionAnSwipeLayer* gallery = CollectionAnSwipeLayer::getInstance())
        gallery->closeVoiceList();
}
