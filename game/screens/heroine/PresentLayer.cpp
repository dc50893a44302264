/*
 * Runs the gift popup over the heroine screen. The creatures in stock, rarest first, fill a
 * four-column scroll list, and picking one shows its name strip and enables the give button.
 * Giving stores the counters, money, experience and emptied stock as one save step. Money and the
 * love gauge then count up while light particles fly from the picked cell to the host's gauge.
 * When the last light lands, a voice may unlock, the missions are checked and the list is laid out
 * again without the given cell. Every reach into the heroine screen goes through
 * PresentHost::getLive, which may be null, and a first-tutorial path adds a hand, rings and bubble
 * lines.
 */
#include "game/screens/heroine/PresentLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/Blink.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/CallFuncN.h"
#include "engine/scene/actions/CardinalSplineTo.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/PointArray.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/MissionDM.h"
#include "game/data/MissionSaveData.h"
#include "game/data/MissionSaveDataDM.h"
#include "game/data/SaveStep.h"
#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidLastInfoDM.h"
#include "game/data/TutorialDM.h"
#include "game/data/VoiceDM.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/ScreenArt.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/Serifu.h"
#include "game/screens/TutorialBubble.h"
#include "game/screens/heroine/PresentHost.h"
#include "game/screens/heroine/VoiceEventLayer.h"
#include "game/screens/mission/MissionClearLayer.h"
#include "game/screens/mission/MissionLayer.h"
#include "game/screens/mission/MissionList.h"

#include <algorithm>
#include <new>

using engine::Vec2;
using engine::StringUtils::format;

namespace
{

constexpr ScreenArt kPresentArt("PresentLayer");

// Each popup takes the next value when it is constructed. A light's end callback compares it with
// the live popup's value, so a light launched by a popup that has since gone never reaches a newer
// one.
unsigned s_presentGenerations = 0;
// Receives the name of each record this file writes, from openVoice and startGauge; while it is
// empty, wrote calls nothing.
std::function<void(const std::string&)> s_writeHook;

constexpr int kHighlightTag = 100;
constexpr int kPresentCircleTag = 200;
/// The tutorial bubble's home centre lies this many of its own heights under the window's top; fewer on a
/// tablet, whose shorter design window would bring it down onto the list's rows.
constexpr float kBubbleDrop = 3.0f;
constexpr float kTabletBubbleDrop = 2.6f;
// Cells per row. Nine listed creatures fill rows of 4, 4 and 1, so rowsOf gives 3 and
// finishStage's last row index is 2.
constexpr int kPresentColumns = 4;
/// Rows stand this many cell heights apart.
constexpr float kPresentRowPitch = 1.3f;
/// With the list at its start, the first row's centre stands this far under the window's top.
constexpr float kTopGap = 120.0f;
// Each half of a pop lasts this long: scale 0.8 to 1.1, then to 1.0, 0.14 s in all, for both popIn
// and handWobble.
constexpr float kPresentPopStep = 0.07f;
// The voice type range checkVoiceUnlock draws from instead when the creature's own draw falls on a
// voice already open.
constexpr int kVoiceFallbackType = 500;

engine::Value rowField(const engine::ValueMap& row, const char* key)
{
    // Uses find on the const map, so a missing key yields an empty Value rather than inserting
    // one.
    auto it = row.find(key);
    return it == row.end() ? engine::Value() : it->second;
}

GameSettings* presentSettings()
{
    return GameSettings::getInstance();
}

void wrote(const std::string& record)
{
    if (s_writeHook)
        s_writeHook(record);
}

/// What a bubble does once it has popped in: a moment's wait, then `then`.
engine::FiniteTimeAction* afterPop(const std::function<void()>& then)
{
    return engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create(then), nullptr);
}

int rowsOf(int items)
{
    // Ceiling division: 0 items give 0 rows, 4 give 1 and 5 give 2. gridTop counts at least one
    // row.
    return (items + kPresentColumns - 1) / kPresentColumns;
}

int capped(long long value, int cap)
{
    // Only the upper bound is applied. Callers add in long long, so the sum cannot overflow int
    // before it is cut; for example, a counter at the cap plus 5 copies stays at the cap.
    return static_cast<int>(std::min<long long>(value, cap));
}

} // namespace

// Pre-increment, so the first popup's generation is 1 and no popup's is 0.
PresentLayer::PresentLayer() : m_generation(++s_presentGenerations) {}

PresentLayer::~PresentLayer()
{
    // A popup taken away without its close button still writes the stock and voice dictionaries.
    saveRecords();
}

PresentLayer* PresentLayer::create()
{
    auto* layer = new (std::nothrow) PresentLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

// Replaces the dictionary setup created. Later reads of stock and opened entries, and saveRecords,
// use the one given.
void PresentLayer::setZukanDM(ZukanDM* value)
{
    m_zukanDM.reset(value);
}

void PresentLayer::setVoiceZukanDM(VoiceZukanDM* value)
{
    m_voiceZukanDM.reset(value);
}

void PresentLayer::setMissionDM(MissionDM* value)
{
    m_missionDM.reset(value);
}

void PresentLayer::setSerifu(Serifu* value)
{
    m_serifu.reset(value);
}

int PresentLayer::countStep(int amount)
{
    // Per-tick step of the money and gauge count-ups. Amounts under 20, including zero and
    // negatives, move 1 per tick; larger ones take about 20 ticks, e.g. 450 gives 22, and the last
    // tick is clamped to the target.
    return amount < 20 ? 1 : amount / 20;
}

void PresentLayer::setWriteHook(std::function<void(const std::string&)> hook)
{
    s_writeHook = std::move(hook);
}

bool PresentLayer::init()
{
    if (!engine::Layer::init())
        return false;
    // Until its host hands its own.
    m_bubble.setBands(ScreenBands::window());
    // Until setHostBands narrows it, the list's view reaches the window's top.
    m_viewTop = engine::Director::getInstance()->getWinSize().height;
    // Touches reach onTouchBegan, which claims each one so that onTouchEnded can close the popup
    // once the tutorial's last line arms it.
    LayerInput::listenToTouches(this);
    setup();
    return true;
}

void PresentLayer::setup()
{
    // Every record is created fresh here. The panels, bubble and buttons are then placed, and
    // setStage builds the list if any entry is open.
    m_zukanDM.reset(ZukanDM::create());
    m_missionDM.reset(MissionDM::create());
    m_lastInfoDM.reset(TrevanidLastInfoDM::create());
    m_trevanidDM.reset(TrevanidDM::create());
    m_voiceDM.reset(VoiceDM::create());
    m_voiceZukanDM.reset(VoiceZukanDM::create());

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_bottomPanel = kPresentArt.frame("bg_yesno.png");
    // The bottom panel's centre stands 100 up from the window's bottom. The strip, buttons and
    // menu hang off it, so stripTop and the close button's edge follow from this position.
    m_bottomPanel->setPosition(Vec2(win.width * 0.5f, 100.0f));
    addChild(m_bottomPanel, 1);
    const engine::Size panel = m_bottomPanel->getContentSize();

    m_descriptionPanel = kPresentArt.frame("bg_discription02.png");
    // The strip's centre sits at 1.2 panel heights in the panel's own space, above the panel. It
    // stays hidden until selectTrevanid pops it in.
    m_descriptionPanel->setPosition(Vec2(panel.width * 0.5f, panel.height * 1.2f));
    m_descriptionPanel->setVisible(false);
    m_bottomPanel->addChild(m_descriptionPanel);
    const engine::Size description = m_descriptionPanel->getContentSize();

    m_icon = kPresentArt.frame("item_icon_100");
    m_icon->setScale(0.6f);
    m_icon->setPosition(Vec2(m_icon->getContentSize().width * 0.25f * 0.6f, description.height * 0.5f));
    m_descriptionPanel->addChild(m_icon);

    m_nameLabel = engine::Label::createWithTTF("", GameFonts::kHeavy, 24);
    // A failed TTF load falls back to a plain label, so the setString calls in selectTrevanid
    // still have an object.
    if (!m_nameLabel)
        m_nameLabel = engine::Label::create();
    m_nameLabel->setScale(0.6f);
    m_nameLabel->setTextColor(engine::Color4B(0, 0, 0, 255));
    // Centred in the strip, level with the icon.
    m_nameLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_nameLabel->setPosition(Vec2(description.width * 0.5f, description.height * 0.5f));
    m_descriptionPanel->addChild(m_nameLabel);

    m_tutorialDM.reset(TutorialDM::create());
    engine::Sprite* bubble = engine::Sprite::create("bg_tutorial_srif_100.png");
    // A missing image still yields an empty sprite, so the placement, the attach and the Serifu
    // setup below run on a real node.
    if (!bubble)
    {
        engine::logWarning("PresentLayer: no image \"bg_tutorial_srif_100.png\"");
        bubble = engine::Sprite::create();
    }
    const float bubbleDrop = presentSettings()->getPadFlg() ? kTabletBubbleDrop : kBubbleDrop;
    // Worked: a bubble 100 tall lands with its centre 300 under the window's top on a phone, and
    // 260 on a tablet.
    bubble->setPosition(Vec2(win.width * 0.5f, win.height - bubble->getContentSize().height * bubbleDrop));
    bubble->setVisible(false);
    addChild(bubble, 10);
    m_bubble.attach(bubble);
    // The Serifu writes the tutorial lines into this bubble. startTutorial and finishStage show
    // lines through it, and trevanidTapped cuts a line short.
    m_serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    m_serifu->initTutorial(bubble);

    m_presentButton = kPresentArt.button("btn_present.png", [this](engine::Ref* button) { presentTapped(button); });
    // The give button starts dimmed and off. selectTrevanid enables it only for a shown cell while
    // no light is flying.
    setPresentEnabled(false);
    m_presentButton->setPosition(Vec2(panel.width * 0.5f, panel.height * 0.5f));
    m_closeButton = kPresentArt.button("btn_close02.png", [this](engine::Ref*) { closeTapped(); });
    const engine::Size close = m_closeButton->getContentSize();
    // The close button's centre stands 0.6 of its own size in from the panel's top-right corner.
    m_closeButton->setPosition(Vec2(panel.width - close.width * 0.6f, panel.height - close.height * 0.6f));

    m_menu = engine::Menu::create();
    m_menu->setPosition(getPosition());
    m_menu->setContentSize(getContentSize());
    m_bottomPanel->addChild(m_menu, 1);
    m_menu->addChild(m_presentButton);
    m_menu->addChild(m_closeButton);

    // With no open entry, setStage builds nothing, so m_scrollView and m_scrollMenu stay null; the
    // list code checks for that.
    setStage();
}

// ---- The list ----

void PresentLayer::setHostBands(const ScreenBands& bands)
{
    m_bubble.setBands(bands);
    // The list's view ends halfway up the host's top row: rows slide under the row, cut where it covers them, and
    // never show above it.
    const float windowTop = engine::Director::getInstance()->getWinSize().height;
    // Worked: on a window 1136 tall, a top row from 1000 to 1100 puts the view's top at 1050. A
    // row from 1000 to 1200 is cut at the window, giving 1068.
    m_viewTop = bands.hasTopRow()
                    ? std::min(0.5f * (bands.topRowBottom + std::min(bands.topRowTop, windowTop)), windowTop)
                    : windowTop;
    // Before the list exists only the stored top changes; buildList's fitView reads it later.
    if (!m_scrollView)
        return;
    fitView();
    fitRows();
    // Resized rows lose their old place, so the list starts again at its top and scrolls only
    // where listScrolls allows.
    m_scrollView->jumpToTop();
    m_scrollView->setTouchEnabled(listScrolls());
}

// Worked: a view top at 1050 over a strip whose top is at 242 gives 808. A strip above the view's
// top gives 0.
float PresentLayer::viewHeight() const
{
    // The view ends on the name strip, so no row stands under it, and under the host's top row, so no row shows
    // above it; rows beyond scroll into sight.
    return std::max(m_viewTop - stripTop(), 0.0f);
}

// Worked: with the view's top at the window's top the gap is 120, and a view top at 1050 on a
// window 1136 tall gives 34. Any view top more than 120 under the window's top gives 0.
float PresentLayer::gapAboveFirstRow() const
{
    // With the list at its start the first row stands kTopGap under the window's top.
    return std::max(m_viewTop - (engine::Director::getInstance()->getWinSize().height - kTopGap), 0.0f);
}

// buildList anchors the view at its top, so placing it at m_viewTop puts its top edge there, and
// its height reaches down to the strip.
void PresentLayer::fitView()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_scrollView->setPosition(Vec2(0.0f, m_viewTop));
    m_scrollView->setContentSize(engine::Size(win.width, viewHeight()));
}

void PresentLayer::fitRows()
{
    // Only visible cells count. A given cell is hidden, and the cells after it close up into its
    // place.
    int shown = 0;
    for (engine::Node* item : m_scrollMenu->getChildren())
        shown += item->isVisible() ? 1 : 0;
    const float top = gridTop(rowsOf(shown));
    // index advances only over visible cells, so a hidden cell keeps no slot.
    int index = 0;
    for (engine::Node* item : m_scrollMenu->getChildren())
    {
        if (item->isVisible())
            placeItem(item, index++, top);
    }
    // The content runs from 0 up to the first row's centre plus the gap above it; with top 1240
    // and gap 34, the inner container is 1274 tall.
    const engine::Size size(engine::Director::getInstance()->getWinSize().width, top + gapAboveFirstRow());
    // The transparent layer is replaced on each fit so that it carries the new size.
    if (m_contentLayer)
        m_contentLayer->removeFromParentAndCleanup(true);
    m_contentLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    m_contentLayer->setContentSize(size);
    m_scrollView->setInnerContainerSize(size);
    m_scrollView->addChild(m_contentLayer);
}

float PresentLayer::gridTop(int rows) const
{
    engine::SpriteFrame* cell = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("pr_bg_101.png");
    // The pitch is 1.3 cell heights. Without the cell frame in the cache it is 0, and every row
    // stacks on the first.
    const float pitch = (cell ? cell->getOriginalSize().height : 0.0f) * kPresentRowPitch;
    // Where a full list's last row rests at the end of its scroll on a view the window's size: just above the
    // name strip. Every list's last row rests there, so the list scrolls over the rows held and no further.
    // Higher where the row's counts would hang into the strip.
    const float halfCell = 0.5f * pitch / kPresentRowPitch;
    // Worked: cell 100 (pitch 130), button 80 and strip 60 give 130 + 50 + 80 + 90 = 350. A strip
    // top at 300 with a 20 hang gives 300 + 20 + 50 = 370, so the last row rests at 370.
    const float lastRowRest = std::max(pitch + 50.0f + m_presentButton->getContentSize().height +
                                           m_descriptionPanel->getContentSize().height * 1.5f,
                                       stripTop() + m_cellHang + halfCell);
    // Content y of the first row's centre: the last row rests lastRowRest - stripTop above the
    // content's bottom, and each further row adds one pitch. Worked: 370 over a strip at 300 with
    // 10 rows gives 70 + 9 × 130 = 1240. Three rows would give 330, which is under the floor
    // viewHeight - gap, so the floor wins.
    const float top = lastRowRest - stripTop() + static_cast<float>(std::max(rows, 1) - 1) * pitch;
    // With the list at its start the first row stands in its place, however few rows there are.
    return std::max(top, viewHeight() - gapAboveFirstRow());
}

float PresentLayer::scrollRange() const
{
    if (!m_scrollView)
        return 0.0f;
    // Worked: a 1274 inner container in an 808 view can move 466. Content shorter than the view
    // gives 0.
    return std::max(m_scrollView->getInnerContainerSize().height - m_scrollView->getContentSize().height, 0.0f);
}

void PresentLayer::restoreScrollPos()
{
    // A gift that emptied a row shortened the list: the saved place is kept inside the new range.
    m_scrollView->getInnerContainer()->setPosition(Vec2(0.0f, std::clamp(m_scrollPosY, -scrollRange(), 0.0f)));
}

void PresentLayer::placeItem(engine::Node* item, int index, float top) const
{
    const engine::Size size = item->getContentSize();
    // Worked: index 5 lands in column 1, row 1, at x = 1.05 cell widths + 50 and y = top - 1.3
    // cell heights.
    const int column = index % kPresentColumns;
    const int row = index / kPresentColumns;
    item->setPosition(Vec2(static_cast<float>(column) * size.width * 1.05f + 50.0f,
                           top - static_cast<float>(row) * size.height * kPresentRowPitch));
}

engine::MenuItemSprite* PresentLayer::makeItem(int id, int rareLv)
{
    // rareLv picks the cell art, the badge and the count's font (one below rareLv). So rareLv 3
    // uses pr_bg_103.png, txt_zukan_rare_103.png and FontNum102.fnt.
    const std::string cell = format("pr_bg_10%d.png", rareLv);
    engine::MenuItemSprite* item = kPresentArt.button(cell, [this](engine::Ref* sender) { trevanidTapped(sender); });
    // The creature's id, used as the tag, is how getItem, selectTrevanid and trevanidTapped find
    // the cell again.
    item->setTag(id);
    const engine::Size size = item->getContentSize();
    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);

    engine::Sprite* highlight = kPresentArt.frame(cell);
    highlight->setTag(kHighlightTag);
    // The highlight is a grey-tinted copy of the cell, shown only on the picked cell.
    highlight->setColor(engine::Color3B(100, 100, 100));
    highlight->setPosition(centre);
    highlight->setVisible(false);
    item->addChild(highlight);

    engine::Sprite* badge = kPresentArt.frame(format("txt_zukan_rare_10%d.png", rareLv));
    const engine::Size badgeSize = badge->getContentSize();
    badge->setPosition(Vec2(size.width - badgeSize.width * 0.5f * badge->getScale(),
                            size.height - badgeSize.height * 0.2f * badge->getScale()));
    item->addChild(badge, 1);

    // The id is written as two digits, so creature 7 reads frame cb_frame_107.
    engine::Sprite* creature = kPresentArt.frame(format("cb_frame_1%02d", id));
    creature->setScale(0.8f);
    creature->setPosition(centre);
    item->addChild(creature);

    const std::string font = format("FontNum10%d.fnt", rareLv - 1);
    // The count is read once, when the cell is built; a given cell is hidden rather than
    // relabelled.
    engine::Label* count = engine::Label::createWithBMFont(font, format("x%d", getStockCnt(id)));
    if (!count)
    {
        engine::logOnce("PresentLayer.font." + font, engine::LogLevel::Warning, "PresentLayer: no font \"%s\"",
                        font.c_str());
        count = engine::Label::create();
    }
    count->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    count->setDimensions(size.width, 0.0f);
    count->setPosition(Vec2(size.width * 0.5f, count->getContentSize().height * 0.2f));
    item->addChild(count);
    return item;
}

engine::MenuItemSprite* PresentLayer::getItem(int id) const
{
    // Null before the list is built. Otherwise it is the child tagged with the id, or null when
    // there is none or the child is not a menu sprite.
    if (!m_scrollMenu)
        return nullptr;
    return dynamic_cast<engine::MenuItemSprite*>(m_scrollMenu->getChildByTag(id));
}

void PresentLayer::setStage()
{
    // m_stageFlg holds while the laid-out list is current. presentTapped clears it, and the last
    // light's setStage lays the list out again.
    if (m_stageFlg)
        return;
    if (!m_scrollView)
    {
        // With no entry ever opened no list is built, and a later call tries again.
        if (getZukanOpenCnt() == 0)
            return;
        buildList();
    }
    else
    {
        layoutAgain();
    }
}

void PresentLayer::buildList()
{
    std::vector<std::pair<int, int>> listed; // id and rareLv, in list order
    // taken is indexed by id, so each id appears at most once.
    std::vector<bool> taken(kCreatureIds, false);
    // Rarest first, ids ascending within a rarity: ids 2 (rarity 1), 5 and 9 (rarity 3) list as 5,
    // 9, 2. Only creatures with stock above 0 are listed.
    for (int rareLv = 4; rareLv >= 1; --rareLv)
    {
        for (int id = 0; id < kCreatureIds; ++id)
        {
            if (taken[id] || getStockCnt(id) <= 0 ||
                rowField(m_lastInfoDM->getInfoById(id), "rareLv").asInt() != rareLv)
                continue;
            taken[id] = true;
            listed.emplace_back(id, rareLv);
        }
    }
    // Stock held under a rarity outside 1 to 4 is never listed; the warning names each such
    // creature.
    for (int id = 0; id < kCreatureIds; ++id)
    {
        if (!taken[id] && getStockCnt(id) > 0)
            engine::logWarning("PresentLayer: creature %d has no rarity 1-4; it is not listed", id);
    }
    engine::Vector<engine::MenuItem*> items;
    // Reset before measuring. It becomes the deepest reach of any cell's child below the cell's
    // bottom edge, which gridTop keeps clear of the strip.
    m_cellHang = 0.0f;
    for (const auto& [id, rareLv] : listed)
    {
        engine::MenuItemSprite* item = makeItem(id, rareLv);
        for (const engine::Node* child : item->getChildren())
            m_cellHang = std::max(m_cellHang, -child->getBoundingBox().getMinY());
        items.pushBack(item);
    }

    m_scrollMenu = ScrollMenu::createWithArray(items);
    m_scrollMenu->setPosition(getPosition());
    m_scrollMenu->setContentSize(getContentSize());
    m_scrollView = ScrollViewEx::create(m_scrollMenu);
    // Anchored at its top so that fitView positions the top edge and selectedOnWindow can find the
    // bottom edge from the anchor.
    m_scrollView->setAnchorPoint(Vec2(0.0f, 1.0f));
    m_scrollView->setInertiaMaxSpeed(1200.0f);
    m_scrollView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    m_scrollView->setBounceEnabled(true);
    // The rules that read the picked cell's height read it on the window, wherever the view begins.
    fitView();
    fitRows();
    m_scrollView->setScrollBarEnabled(false);
    // Every scroll event goes through scrollViewEvent, which switches the give button off when the
    // picked cell leaves the window.
    m_scrollView->addEventListener([this](engine::Ref* sender, engine::ui::ScrollView::EventType type)
                                   { scrollViewEvent(sender, type); });
    addChild(m_scrollView);
    // finishStage gets every built cell; all of them are visible at this point.
    finishStage(static_cast<int>(items.size()));
}

void PresentLayer::layoutAgain()
{
    // A gift that emptied a row shortens the list.
    fitRows();
    // Counted after fitRows, so finishStage gets only the cells still shown.
    int shown = 0;
    for (engine::Node* item : m_scrollMenu->getChildren())
        shown += item->isVisible() ? 1 : 0;
    finishStage(shown);
}

void PresentLayer::finishStage(int itemCount)
{
    // Worked: 9 cells give last row 2 and 8 give 1, while 0 to 4 cells all give 0. A changed last
    // row means the list shortened, so it jumps to its top.
    const int lastRow = itemCount > 0 ? (itemCount - 1) / kPresentColumns : 0;
    if (lastRow == m_lastRow)
        restoreScrollPos();
    else
        m_scrollView->jumpToTop();
    // m_nextSelectID is the first shown cell after the last pick, set by selectTrevanid; with
    // none, the strip hides. Otherwise the next cell is picked and restoreScrollPos runs again, so
    // the saved place, clamped to the new range, wins over a jump above.
    if (m_nextSelectID < 0)
    {
        m_descriptionPanel->setVisible(false);
        m_scrollView->jumpToTop();
    }
    else
    {
        selectTrevanid(m_nextSelectID);
        restoreScrollPos();
    }
    m_lastRow = lastRow;
    m_menu->setEnabled(true);
    m_closeButton->setEnabled(true);
    // Set before the tutorial branch below, so a later setStage does nothing until the next gift.
    m_stageFlg = true;
    // Rows that stand whole above the strip with the list at its start do not scroll: three rows on the tall phone.
    if (!listScrolls())
    {
        m_scrollView->setTouchEnabled(false);
        m_scrollView->jumpToTop();
    }
    else
    {
        m_scrollView->setTouchEnabled(true);
    }
    m_scrollMenu->setEnabled(true);

    // An empty list while the tutorial flag is set: the bubble pops in with a tutorial line.
    // tutorialEndTick then polls every 0.1 s until the line is done before arming the close on
    // touch.
    if (itemCount == 0 && presentSettings()->getTutorialFlg())
    {
        m_descriptionPanel->setVisible(false);
        setPresentEnabled(false);
        m_bubble.show(afterPop(
            [this]
            {
                m_serifu->dispTutorialSerifu(m_tutorialDM.get(), 900, 0);
                schedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::tutorialEndTick), 0.1f);
            }));
    }
}

float PresentLayer::stripTop() const
{
    const engine::Size panel = m_bottomPanel->getContentSize();
    // The strip's top edge in the layer's space, with both sprites centred as the halves here take
    // them. Worked: panel centre 100 and height 160 give a bottom of 20; strip centre 192 and
    // height 60 give 20 + 192 + 30 = 242.
    return m_bottomPanel->getPositionY() - 0.5f * panel.height + m_descriptionPanel->getPositionY() +
           0.5f * m_descriptionPanel->getContentSize().height;
}

Vec2 PresentLayer::selectedOnWindow() const
{
    if (!m_scrollView)
        return m_selectedPos;
    // The view's bottom edge: its top at m_viewTop minus its height, since the anchor's y is 1.
    const float viewFloor =
        m_scrollView->getPositionY() - m_scrollView->getAnchorPoint().y * m_scrollView->getContentSize().height;
    // The picked cell's content position plus the inner container's offset plus the view's bottom.
    // Worked: a cell at 1240, a container at -466 and a view bottom of 242 give 1016 on the
    // window. Without a list the stored position is returned as is.
    return Vec2(m_selectedPos.x, m_selectedPos.y + m_scrollView->getInnerContainer()->getPositionY() + viewFloor);
}

void PresentLayer::setPresentEnabled(bool enabled)
{
    m_presentButton->setEnabled(enabled);
    m_presentButton->setOpacity(enabled ? 255 : 120);
}

void PresentLayer::popIn(engine::Node* node)
{
    node->setVisible(true);
    // Starts at 0.8 so the node swells to 1.1 and settles at 1.0.
    node->setScale(0.8f);
    node->runAction(engine::Sequence::create(engine::ScaleTo::create(kPresentPopStep, 1.1f),
                                             engine::ScaleTo::create(kPresentPopStep, 1.0f), nullptr));
}

void PresentLayer::selectTrevanid(int id)
{
    GSUtilSound::getInstance()->playSE("Sound_SelectTrevani", false, 0.2f);
    m_selectID = id;
    // A new pick re-arms scrollViewEvent's one-time clearing of highlights.
    m_selectClearFlg = false;
    bool found = false;
    bool selectedShown = true;
    // Reset so the loop below can record the first shown cell after the pick.
    m_nextSelectID = -1;
    if (m_scrollMenu)
    {
        for (engine::Node* item : m_scrollMenu->getChildren())
        {
            if (engine::Node* highlight = item->getChildByTag(kHighlightTag))
                highlight->setVisible(false);
            // Only the first cell with the id is taken. selectedShown tells whether that cell is
            // still shown or was given and hidden.
            if (!found && item->getTag() == id)
            {
                found = true;
                selectedShown = item->isVisible();
                if (engine::Node* highlight = item->getChildByTag(kHighlightTag))
                    highlight->setVisible(true);
                m_selectedPos = item->getPosition();
            }
            else if (found && m_nextSelectID < 0 && item->isVisible())
            {
                m_nextSelectID = item->getTag();
            }
        }
    }

    const engine::ValueMap master =
        m_trevanidDM->getInfoByTypeno(rowField(m_lastInfoDM->getInfoById(id), "type").asInt());
    // The gift is priced per copy times the stock held: a point of 15, money of 30 and 4 copies
    // give 60 points and 120 money. Both are set only while a heroine screen is live.
    if (PresentHost::getLive())
    {
        const int copies = getStockCnt(id);
        m_giftPoints = rowField(master, "point").asInt() * copies;
        m_giftMoney = rowField(master, "money").asInt() * copies;
    }
    // A hidden (given) cell, or lights still in flight, leaves the give button as it was and
    // returns the list to its top.
    if (!selectedShown || m_lightCnt > 0)
    {
        if (m_scrollView)
            m_scrollView->jumpToTop();
    }
    else
    {
        setPresentEnabled(true);
    }
    // The strip pops in once, when it is first shown with an enabled button; later picks only
    // change its contents.
    if (!m_descriptionPanel->isVisible() && m_presentButton->isEnabled())
        popIn(m_descriptionPanel);
    // A missing frame keeps the previous icon.
    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(format("cb_frame_1%02d", id)))
        m_icon->setSpriteFrame(frame);
    m_nameLabel->setString(rowField(master, "name").asString());
}

void PresentLayer::trevanidTapped(engine::Ref* sender)
{
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item)
        return;
    // During the tutorial the hand and ring move from the list to the give button, and the bubble
    // rises above the strip.
    if (presentSettings()->getTutorialStep() > 0 && m_serifu)
    {
        if (!m_serifu->isSerifuFinished())
            m_serifu->finishSerifu();
        // The ring that onEnter placed on the first cell is hidden when that cell is tapped.
        if (engine::Node* circle = item->getChildByTag(kPresentCircleTag))
            circle->setVisible(false);
        // The list's hand is dropped, and a fresh one is built on the give button.
        if (m_hand)
            m_hand->removeFromParentAndCleanup(true);
        const engine::Size button = m_presentButton->getContentSize();
        engine::Sprite* circle = kPresentArt.frame("img_circle04");
        circle->setTag(kPresentCircleTag);
        circle->setPosition(Vec2(button.width * 0.5f, button.height * 0.5f));
        m_presentButton->addChild(circle);
        m_hand = kPresentArt.frame("img_hand01");
        // The hand stands at the give button's origin corner, above the ring at z 100.
        m_hand->setPosition(Vec2(0.0f, 0.0f));
        m_presentButton->addChild(m_hand, 100);
        handWobble(m_hand);
        raiseBubbleAboveStrip();
    }
    // onEnter hid the give button during the tutorial; any pick shows it.
    m_presentButton->setVisible(true);
    selectTrevanid(item->getTag());
}

void PresentLayer::raiseBubbleAboveStrip()
{
    // The hand now points at the give button, which the bubble's first place covers on the smaller screens, and the
    // picked creature's name strip shows: the bubble moves above the strip, smaller where the host's top row
    // leaves less room.
    m_bubble.standOn(stripTop());
    // Where the list's rows reach down to it, the list steps aside until the gift is given: the strip shows what
    // was picked.
    if (m_scrollMenu && m_scrollView)
    {
        // The view clips its rows at its lower edge.
        float rowsBottom = engine::Director::getInstance()->getWinSize().height;
        // The lowest origin of any row in world space, but no lower than the view's own bottom,
        // where rows are clipped. With no rows it stays at the window's top, and the list remains.
        for (engine::Node* row : m_scrollMenu->getChildren())
            rowsBottom = std::min(rowsBottom, row->convertToWorldSpace(Vec2::ZERO).y);
        rowsBottom = std::max(rowsBottom, m_scrollView->convertToWorldSpace(Vec2::ZERO).y);
        engine::Sprite* bubble = m_bubble.getSprite();
        // The list hides when its lowest shown row reaches below the bubble's top edge, with the
        // bubble's scale applied.
        if (rowsBottom < bubble->getPositionY() + 0.5f * m_bubble.getScale() * bubble->getContentSize().height)
            m_scrollView->setVisible(false);
    }
}

void PresentLayer::scrollViewEvent(engine::Ref*, engine::ui::ScrollView::EventType)
{
    // Ignored while the give button is off, since there is no live pick to drop.
    if (!m_presentButton->isEnabled() || !m_scrollView)
        return;
    const float y = selectedOnWindow().y;
    // The pick stands while its cell's centre is between 50 and the window's top.
    if (y >= 50.0f && y <= engine::Director::getInstance()->getWinSize().height)
        return;
    // Highlights are cleared once per pick, and selectTrevanid resets m_selectClearFlg. m_selectID
    // itself stays.
    if (!m_selectClearFlg)
    {
        m_selectClearFlg = true;
        for (engine::Node* item : m_scrollMenu->getChildren())
        {
            if (engine::Node* highlight = item->getChildByTag(kHighlightTag))
                highlight->setVisible(false);
        }
    }
    m_descriptionPanel->setVisible(false);
    setPresentEnabled(false);
}

void PresentLayer::listEnabled(bool enabled)
{
    // Switches the close-and-give menu, the list's scrolling and its cells together; onEnter uses
    // it while waiting points count in.
    m_menu->setEnabled(enabled);
    if (m_scrollView)
        m_scrollView->setTouchEnabled(enabled);
    if (m_scrollMenu)
        m_scrollMenu->setEnabled(enabled);
}

void PresentLayer::onEnter()
{
    engine::Layer::onEnter();
    const int step = presentSettings()->getTutorialStep();
    // Outside the tutorial, or on a re-entry after the hand was placed, the popup resumes: the
    // last pick and place come back, and any experience points left waiting are counted in.
    if (step < 1 || m_handFlg)
    {
        // A saved place (0 or below) together with a pick restores both.
        if (m_scrollPosY <= 0.0f && m_scrollView && m_selectID >= 0)
        {
            restoreScrollPos();
            selectTrevanid(m_selectID);
        }
        const int waiting = presentSettings()->getWaitExpPoint();
        // Taken and zeroed at once, so the same waiting points are never counted twice.
        presentSettings()->setWaitExpPoint(0);
        m_closeButton->setEnabled(true);
        // Below a full love gauge, the waiting points fill it without lights, with the list locked
        // until gaugeIncTick or gaugeFull reopens it. A gauge already full goes straight to the
        // mission check.
        if (presentSettings()->getLovePoint() < 100)
        {
            if (waiting != 0)
            {
                listEnabled(false);
                startGauge(waiting, false);
            }
        }
        else if (checkMission())
        {
            replaceWithMissionClear();
        }
        return;
    }

    // Set first so that any later entry takes the resume path above.
    m_handFlg = true;
    if (m_scrollMenu && !m_scrollMenu->getChildren().empty())
    {
        engine::Node* first = m_scrollMenu->getChildren().at(0);
        const engine::Size size = first->getContentSize();
        m_hand = kPresentArt.frame("img_hand01");
        m_hand->setFlippedX(true);
        // The mirrored hand stands at the first cell's bottom-right corner. It and the ring stay
        // hidden until the bubble has popped in.
        m_hand->setPosition(Vec2(size.width, 0.0f));
        m_hand->setVisible(false);
        first->addChild(m_hand, 100);
        engine::Sprite* circle = kPresentArt.frame("img_circle03");
        circle->setTag(kPresentCircleTag);
        circle->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        circle->setVisible(false);
        first->addChild(circle);
        // While the hand points at the list, the bubble stands on the panel under its close button, and the give
        // button it would hide waits out of sight until a creature is picked.
        const engine::Size panel = m_bottomPanel->getContentSize();
        // The close button's bottom edge on the layer: the panel's bottom plus the button's centre
        // in the panel, minus half the button's height.
        m_bubble.hangUnder(m_bottomPanel->getPositionY() - 0.5f * panel.height + m_closeButton->getPositionY() -
                           0.5f * m_closeButton->getContentSize().height);
        m_presentButton->setVisible(false);
        m_bubble.show(afterPop(
            [this, circle]
            {
                // Step 0 makes startTutorial show its opening line and move the step to 1.
                presentSettings()->setTutorialStep(0);
                circle->setVisible(true);
                m_hand->setVisible(true);
                handWobble(m_hand);
                startTutorial();
            }));
        // Close stays off while the tutorial points at the list; finishStage and the gauge turn it
        // back on.
        m_closeButton->setEnabled(false);
    }
    else
    {
        // With no cells there is nothing to point at, and the popup closes as usual.
        m_closeButton->setEnabled(true);
    }
}

void PresentLayer::handWobble(engine::Sprite* hand)
{
    hand->setScale(0.8f);
    hand->runAction(engine::Sequence::create(engine::ScaleTo::create(kPresentPopStep, 1.1f),
                                             engine::ScaleTo::create(kPresentPopStep, 1.0f), nullptr));
    const Vec2 at = hand->getPosition();
    engine::PointArray* points = engine::PointArray::create(5);
    // The hand bobs 5 up and down around where it stands, one pass through five points every 5 s,
    // forever.
    for (float dy : {-5.0f, 5.0f, -5.0f, 5.0f, -5.0f})
        points->addControlPoint(Vec2(at.x, at.y + dy));
    hand->runAction(engine::RepeatForever::create(engine::CardinalSplineTo::create(5.0f, points, 0.0f)));
}

void PresentLayer::startTutorial()
{
    const int step = presentSettings()->getTutorialStep();
    // Only step 0 shows a line (entry 201 of the tutorial data), with its next mark off. Every
    // call schedules the poll and advances the step by one.
    if (step == 0)
    {
        m_serifu->dispTutorialSerifu(m_tutorialDM.get(), 201, 0);
        m_serifu->setNextMarkFlg(false);
    }
    schedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::tutorialSerifuTick), 0.1f);
    presentSettings()->setTutorialStep(step + 1);
}

void PresentLayer::tutorialSerifuTick(float)
{
    // Polled every 0.1 s until the current line is fully written. Then the next mark, if flagged
    // and present, blinks every 0.6 s, and polling stops.
    if (!m_serifu->isSerifuFinished())
        return;
    if (m_serifu->getNextMarkFlg() && m_serifu->getNextMark())
        m_serifu->getNextMark()->runAction(engine::RepeatForever::create(engine::Blink::create(0.6f, 1)));
    unschedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::tutorialSerifuTick));
}

void PresentLayer::tutorialEndTick(float)
{
    if (!m_serifu->isSerifuFinished())
        return;
    if (m_serifu->getNextMarkFlg() && m_serifu->getNextMark())
    {
        m_serifu->getNextMark()->runAction(engine::RepeatForever::create(engine::Blink::create(0.6f, 1)));
        // Armed only when the next mark shows; from then on, the end of a touch closes the popup.
        m_touchCloseFlg = true;
    }
    unschedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::tutorialEndTick));
}

bool PresentLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    // Claims each touch so that onTouchEnded is delivered.
    return true;
}

void PresentLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void PresentLayer::onTouchEnded(engine::Touch*, engine::Event*)
{
    // Not while a mission list is up over the popup, so a tap meant for that list does not close
    // the gift popup.
    if (m_touchCloseFlg && !MissionLayer::getInstance())
        closeTapped();
}

void PresentLayer::saveRecords()
{
    // Each save runs only for a dictionary that exists.
    if (m_zukanDM)
        m_zukanDM->save();
    if (m_voiceZukanDM)
        m_voiceZukanDM->save();
}

void PresentLayer::closeTapped()
{
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    // Saved even when no host is live; without a host nothing else happens.
    saveRecords();
    PresentHost* host = PresentHost::getLive();
    if (!host)
        return;
    // Outside the tutorial the host drops the popup. At the tutorial's end the step becomes 30
    // before the host is told, so the host sees the new step.
    if (presentSettings()->getTutorialStep() < 1)
    {
        host->popupClosed();
        return;
    }
    presentSettings()->setTutorialStep(30);
    host->tutorialCloseTapped();
}

// ---- Records ----

int PresentLayer::getStockCnt(int id) const
{
    if (!m_zukanDM)
        return 0;
    // Counts are stored as strings under ZukanID_<id>; a missing or non-string entry counts as 0.
    auto* count = dynamic_cast<engine::__String*>(m_zukanDM->getDict()->objectForKey(format("ZukanID_%d", id)));
    return count ? count->intValue() : 0;
}

bool PresentLayer::isZukanOpen(int id) const
{
    // An entry is open when its key exists, whatever its count. So clearStockCnt's 0 keeps a given
    // creature open, and the completion rate does not drop.
    return m_zukanDM && m_zukanDM->getDict()->objectForKey(format("ZukanID_%d", id)) != nullptr;
}

int PresentLayer::getZukanOpenCnt() const
{
    int open = 0;
    for (int id = 0; id < kCreatureIds; ++id)
        open += isZukanOpen(id) ? 1 : 0;
    return open;
}

void PresentLayer::clearStockCnt(int id)
{
    if (m_zukanDM)
        m_zukanDM->getDict()->setObject(engine::__String::createWithFormat("%d", 0), format("ZukanID_%d", id));
}

bool PresentLayer::isVoiceOpen(int voiceId) const
{
    return m_voiceZukanDM && m_voiceZukanDM->getDict()->objectForKey(format("ZukanID_%d", voiceId)) != nullptr;
}

void PresentLayer::openVoice(int voiceId, int value)
{
    if (!m_voiceZukanDM)
        return;
    // The value is stored as a string under the voice's key, which opens it.
    m_voiceZukanDM->getDict()->setObject(engine::__String::createWithFormat("%d", value),
                                         format("ZukanID_%d", voiceId));
    // On disk before the event that announces it can show.
    m_voiceZukanDM->save();
    wrote("VoiceZukanItem");
}

int PresentLayer::getVoiceCompRate() const
{
    int open = 0;
    for (int id = 0; id < MissionList::kVoiceEntries; ++id)
        open += isVoiceOpen(id) ? 1 : 0;
    // Hands percentOf the open voice count and the entry total.
    return MissionList::percentOf(open, static_cast<float>(MissionList::kVoiceEntries));
}

int PresentLayer::getZukanCompRate() const
{
    return MissionList::percentOf(getZukanOpenCnt(), static_cast<float>(kCreatureIds));
}

// ---- The gift ----

void PresentLayer::presentTapped(engine::Ref*)
{
    // With no pick, or with the scene already being replaced, the tap does nothing.
    if (m_selectID < 0 || m_leaving)
        return;
    if (presentSettings()->getTutorialStep() > 0)
    {
        m_bubble.hide();
        if (m_hand)
            m_hand->setVisible(false);
        if (engine::Node* circle = m_presentButton->getChildByTag(kPresentCircleTag))
            circle->setVisible(false);
    }
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    if (m_scrollView)
    {
        m_scrollView->setTouchEnabled(false);
        // Kept so that finishStage and onEnter can return the list to this place.
        m_scrollPosY = m_scrollView->getInnerContainer()->getPositionY();
    }
    if (m_scrollMenu)
        m_scrollMenu->setEnabled(false);
    m_menu->setEnabled(false);

    m_presentID = m_selectID;
    // Cleared so that the last light's setStage lays the list out again without the given cell.
    m_stageFlg = false;
    if (engine::Node* item = getItem(m_presentID))
        item->setVisible(false);

    // Stored first, as one step a process ended at any write cannot split or pay twice: the counters, then
    // money and experience, then the stock the copies leave.
    m_giveCnt = getStockCnt(m_presentID);
    // Every copy held is given at once; each counter grows by that count, cut at kCounterCap.
    const int rareLv = rowField(m_lastInfoDM->getInfoById(m_presentID), "rareLv").asInt();
    MissionSaveData* counters = MissionSaveData::getInstance();
    // Snapshots taken before any change. The save step below is handed them along with the
    // dictionary key that changed.
    const engine::ValueMap countersBefore = counters->getSaveMap();
    const engine::ValueMap settingsBefore = presentSettings()->getSaveMap();
    // Each counter setter would write its record at once; the step writes it once, after its intent.
    engine::RefPtr<MissionSaveDataDM> counterRecord(counters->getMissionSaveDataDM());
    counters->setMissionSaveDataDM(nullptr);
    counters->setPresentCnt(capped(static_cast<long long>(counters->getPresentCnt()) + m_giveCnt, kCounterCap));
    counters->setPresentTotalCnt(
        capped(static_cast<long long>(counters->getPresentTotalCnt()) + m_giveCnt, kCounterCap));
    counters->setRareCnt(rareLv, capped(static_cast<long long>(counters->getRareCnt(rareLv)) + m_giveCnt, kCounterCap));
    counters->setRareTotalCnt(
        rareLv, capped(static_cast<long long>(counters->getRareTotalCnt(rareLv)) + m_giveCnt, kCounterCap));
    counters->setTrevanidCnt(
        m_presentID, capped(static_cast<long long>(counters->getTrevanidCnt(m_presentID)) + m_giveCnt, kCounterCap));
    counters->setTrevanidTotalCnt(
        m_presentID,
        capped(static_cast<long long>(counters->getTrevanidTotalCnt(m_presentID)) + m_giveCnt, kCounterCap));
    // Reattached after the last setter, so later writes go to the record again.
    counters->setMissionSaveDataDM(counterRecord.get());
    // Money, experience and stock change here in memory. payMoney and storeExperience return the
    // earlier values, which the count-ups start from.
    const int moneyFrom = payMoney(m_giftMoney);
    const int experienceFrom = storeExperience(m_giftPoints);
    clearStockCnt(m_presentID);

    SaveStep gift;
    gift.addCounters(countersBefore);
    gift.addSettings(settingsBefore);
    gift.addDictionary(m_zukanDM.get(), {format("ZukanID_%d", m_presentID)});
    // The step runs once, after every change it covers.
    gift.run();

    countMoneyFrom(moneyFrom);
    // The gauge counts from the old experience by the full points, even when storeExperience cut
    // the stored value at the chapter's capacity; gaugeIncTick stops at the capacity.
    countGaugeFrom(experienceFrom, m_giftPoints, true);
    setPresentEnabled(false);
    m_closeButton->setEnabled(false);
    // countGaugeFrom has just reset the light count and sent one light; this sends a second, so
    // two fly from the start.
    dispLightAction();
    // The heroine screen's footer is switched off for the gift's animations.
    if (PresentHost* host = PresentHost::getLive())
        host->setFooterEnabled(false);
}

int PresentLayer::payMoney(int money)
{
    PresentHost* host = PresentHost::getLive();
    // The host's shown money is the base when a host is live, otherwise the stored setting. The
    // sum is cut at kMoneyCap and written to both.
    const int from = host ? host->getMoney() : presentSettings()->getMoney();
    m_moneyTarget = capped(static_cast<long long>(from) + money, kMoneyCap);
    presentSettings()->setMoney(m_moneyTarget);
    if (host)
        host->setMoney(m_moneyTarget);
    return from;
}

void PresentLayer::addMoney(int money)
{
    const int from = payMoney(money);
    // Unlike the gift, which saves through its step, this saves the settings itself.
    presentSettings()->save();
    countMoneyFrom(from);
}

void PresentLayer::countMoneyFrom(int from)
{
    m_moneyValue = from;
    // Worked: 500 to 620 gives a step of 6, reached in 20 ticks. The count is unscheduled first,
    // so a running count is replaced rather than doubled.
    m_moneyStep = countStep(m_moneyTarget - from);
    unschedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::moneyIncTick));
    schedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::moneyIncTick));
}

void PresentLayer::moneyIncTick(float)
{
    if (m_moneyValue < m_moneyTarget)
        m_moneyValue = std::min(m_moneyValue + m_moneyStep, m_moneyTarget);
    PresentHost* host = PresentHost::getLive();
    if (engine::Label* label = host ? host->getMoneyLabel() : nullptr)
    {
        char text[GSUtil::kFormatNumberBytes];
        GSUtil::formatNumber(m_moneyValue, text);
        label->setString(text);
    }
    if (m_moneyValue >= m_moneyTarget)
        unschedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::moneyIncTick));
}

int PresentLayer::storeExperience(int points)
{
    const int from = presentSettings()->getNowExpPoint();
    const int capacity = presentSettings()->getExpPoint();
    // A capacity of 0 or less stores 0 experience, and the gauge then reads as full.
    if (capacity <= 0)
        engine::logWarning("PresentLayer: chapter %d has no experience to fill the gauge; it shows full",
                           presentSettings()->getCurrentStoryID());
    // Worked: 80 stored plus 60 more with a capacity of 100 gives 100. The result never goes below
    // 0.
    presentSettings()->setNowExpPoint(std::max(0, capped(static_cast<long long>(from) + points, capacity)));
    return from;
}

void PresentLayer::startGauge(int points, bool lights)
{
    const int from = storeExperience(points);
    presentSettings()->save();
    // The hook learns of the settings write.
    wrote("GameData");
    countGaugeFrom(from, points, lights);
}

void PresentLayer::countGaugeFrom(int from, int points, bool lights)
{
    m_lightsOn = lights;
    m_gaugeValue = from;
    m_gaugeCapacity = presentSettings()->getExpPoint();
    // The target is cut only at the int range, not at the capacity; gaugeIncTick's full check
    // stops the count there.
    m_gaugeTarget = capped(static_cast<long long>(from) + points, INT32_MAX);
    // The step comes from the points alone: 60 points move 3 per tick.
    m_gaugeStep = countStep(points);
    unschedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::gaugeIncTick));
    schedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::gaugeIncTick));
    if (lights)
    {
        // Lights restart from zero, and the first one leaves now; gaugeIncTick adds more.
        m_lightCnt = 0;
        dispLightAction();
    }
}

void PresentLayer::showGauge(float percent)
{
    PresentHost* host = PresentHost::getLive();
    if (!host)
        return;
    if (engine::ProgressTimer* gauge = host->getLoveGauge())
        gauge->setPercentage(percent);
    // The label truncates, so 66.7 shows as 66%.
    if (engine::Label* label = host->getLoveLabel())
        label->setString(format("%d%%", static_cast<int>(percent)));
}

void PresentLayer::gaugeFull()
{
    // The stored experience is set to the capacity and love to 100, whatever the count had
    // reached.
    presentSettings()->setNowExpPoint(m_gaugeCapacity);
    presentSettings()->setLovePoint(100);
    showGauge(100.0f);
    // With lights in flight the last arrival checks the mission; changing the scene now would cut them off.
    if (m_lightCnt > 0)
        return;
    m_closeButton->setEnabled(true);
    m_menu->setEnabled(true);
    // Only the waiting-points path, which has no lights, locked the list. A gift's lights lay the
    // list out again through setStage.
    if (!m_lightsOn)
        listBackAfterWaitingPoints();
    if (checkMission())
        replaceWithMissionClear();
}

void PresentLayer::listBackAfterWaitingPoints()
{
    // Entering with waiting points switched the list off and no light will lay it out again.
    m_menu->setEnabled(true);
    if (m_scrollMenu)
        m_scrollMenu->setEnabled(true);
    if (m_scrollView)
        m_scrollView->setTouchEnabled(listScrolls());
}

void PresentLayer::gaugeIncTick(float)
{
    // Full is checked first: a stored love of 100 or a value at capacity ends the count, so a
    // target above capacity stops there. A capacity of 0 or less ends at once.
    if (presentSettings()->getLovePoint() >= 100 || m_gaugeValue >= m_gaugeCapacity)
    {
        unschedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::gaugeIncTick));
        gaugeFull();
        return;
    }
    if (m_gaugeValue >= m_gaugeTarget)
    {
        unschedule(static_cast<engine::SEL_SCHEDULE>(&PresentLayer::gaugeIncTick));
        // The exact target is stored, the waiting points are cleared, and the light burst counter
        // rewinds for the next gift.
        presentSettings()->setNowExpPoint(m_gaugeTarget);
        presentSettings()->setWaitExpPoint(0);
        m_lightTickCnt = 0;
        // With lights still flying, the last one's arrival lays things out. Otherwise close, and
        // after waiting points also the list, come back now.
        if (m_lightCnt == 0)
        {
            m_closeButton->setEnabled(true);
            if (!m_lightsOn)
                listBackAfterWaitingPoints();
        }
        return;
    }
    m_gaugeValue = std::min(m_gaugeValue + m_gaugeStep, m_gaugeTarget);
    // Worked: capacity 200 and value 53 give 26.5%, and love is stored truncated to 26. So 199 of
    // 200 stores 99 and does not count as full.
    const float percent =
        std::min(static_cast<float>(m_gaugeValue) / static_cast<float>(m_gaugeCapacity) * 100.0f, 100.0f);
    showGauge(percent);
    presentSettings()->setLovePoint(static_cast<int>(percent));
    // Further lights leave one per tick while m_lightTickCnt is 4 or less, each 0.2 s after its
    // tick.
    if (m_lightTickCnt <= 4 && m_lightsOn)
    {
        ++m_lightTickCnt;
        runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                           engine::CallFunc::create([this] { dispLightAction(); }), nullptr));
    }
}

void PresentLayer::dispLightAction()
{
    ++m_lightCnt;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const Vec2 start = selectedOnWindow();
    // Worked: a cell at (300, 1016) sends its light through a point 60 lower and up to 50 to
    // either side.
    const Vec2 middle(start.x + GSUtil::getInstance()->randomFloat(-50.0f, 50.0f), start.y - 60.0f);
    PresentHost* host = PresentHost::getLive();
    engine::ProgressTimer* gauge = host ? host->getLoveGauge() : nullptr;
    // With a gauge, the end is the gauge's x and the window's height less the gauge's y and
    // height; without one, it is the window's top centre.
    const Vec2 end =
        gauge ? Vec2(gauge->getPositionX(), win.height - gauge->getPositionY() - gauge->getContentSize().height)
              : Vec2(win.width * 0.5f, win.height);
    engine::PointArray* path = engine::PointArray::create(3);
    path->addControlPoint(start);
    path->addControlPoint(middle);
    path->addControlPoint(end);

    engine::Node* light = engine::ParticleSystemQuad::create("light.plist");
    if (auto* particles = dynamic_cast<engine::ParticleSystem*>(light))
    {
        // FREE keeps emitted particles where they left as the emitter travels, so the light leaves
        // a trail.
        particles->setPositionType(engine::ParticleSystem::PositionType::FREE);
    }
    else
    {
        engine::logOnce("PresentLayer.light", engine::LogLevel::Warning, "PresentLayer: no particles light.plist");
        // Without the particle file, a bare node flies the path, so the count and the arrival
        // still work.
        light = engine::Node::create();
    }
    light->setPosition(start);
    // Tagged with the creature given.
    light->setTag(m_presentID);
    (host && host->getStageNode() ? host->getStageNode() : this)->addChild(light, 100);
    // Added to the heroine screen's node when one is live, so it can outlive the popup. Only the
    // generation is captured, never this.
    const unsigned generation = m_generation;
    light->runAction(engine::Sequence::create(engine::CardinalSplineTo::create(0.5f, path, 0.0f),
                                              engine::DelayTime::create(0.25f),
                                              engine::CallFuncN::create(
                                                  [generation](engine::Node* node)
                                                  {
                                                      // The light may fly in the heroine screen after the popup has
                                                      // gone.
                                                      PresentLayer* live = getInstance();
                                                      // A light whose popup is gone, or was replaced by a
                                                      // newer one, just removes itself.
                                                      if (live && live->m_generation == generation)
                                                          live->lightArrived(node);
                                                      else
                                                          node->removeFromParentAndCleanup(true);
                                                  }),
                                              nullptr));
}

void PresentLayer::lightArrived(engine::Node* light)
{
    if (auto* particles = dynamic_cast<engine::ParticleSystem*>(light))
        particles->stopSystem();
    light->removeFromParentAndCleanup(true);
    // Each light decrements the count, and only the last one goes on. The reset keeps the count at
    // 0.
    if (--m_lightCnt > 0)
        return;
    m_lightCnt = 0;
    // The voice draw and the mission check come first; then setStage lays out the list without the
    // given cell.
    checkVoiceUnlock();
    setStage();
}

// ---- What a gift unlocks ----

void PresentLayer::replaceWithMissionClear()
{
    if (m_leaving)
        return;
    // Set once so that gaugeFull, lightArrived's checks and onEnter cannot replace the scene
    // twice, and so presentTapped ignores taps while leaving.
    m_leaving = true;
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(0.5f, MissionClearLayer::createScene()));
}

void PresentLayer::checkVoiceUnlock()
{
    // The creature's type looks up its master row, which gives its voice type and name.
    const engine::ValueMap master =
        m_trevanidDM->getInfoByTypeno(rowField(m_lastInfoDM->getInfoById(m_presentID), "type").asInt());
    int voiceType = rowField(master, "voicetype").asInt();
    const std::string name = rowField(master, "name").asString();
    auto voiceIdOf = [](engine::__Dictionary* row)
    {
        auto* id = row ? dynamic_cast<engine::__String*>(row->objectForKey("id")) : nullptr;
        return id ? id->intValue() : -1;
    };
    engine::__Dictionary* voice = m_voiceDM->getRandomVoiceByTypeRange(voiceType);
    if (!voice)
        engine::logWarning("PresentLayer: no voice of type %d for creature %d", voiceType, m_presentID);
    int voiceId = voiceIdOf(voice);
    // Worked: type 305 gives 5 and qualifies, type 312 gives 12 and does not, and type 601 gives 1
    // and qualifies. A qualifying draw that is already open is swapped for a draw from the
    // fallback range when that finds one; voice still refers to the first draw.
    if (voice && voiceType >= 300 && voiceType % 300 <= 9 && isVoiceOpen(voiceId))
    {
        if (engine::__Dictionary* fallback = m_voiceDM->getRandomVoiceByTypeRange(kVoiceFallbackType))
        {
            voiceType = kVoiceFallbackType;
            voiceId = voiceIdOf(fallback);
        }
    }

    GameSettings* game = presentSettings();
    engine::Director* director = engine::Director::getInstance();
    // A voice not yet open is opened with 0. With announcements off, it goes straight to the
    // mission check; otherwise it shows as a pushed voice event when none is up, or is parked in
    // the settings. completion is the creature record's rate, not the voice rate.
    if (voice && !isVoiceOpen(voiceId))
    {
        openVoice(voiceId, 0);
        const int completion = getZukanCompRate();
        if (!game->getAnnDispFlg())
        {
            if (checkMission())
                replaceWithMissionClear();
        }
        else if (!VoiceEventLayer::getInstance())
        {
            director->pushScene(engine::TransitionFade::create(
                0.5f, VoiceEventLayer::createScene(voiceType, voiceId, name, completion)));
        }
        else
        {
            game->setWaitVoiceZukanInfo({{"voiceTypeNo", engine::Value(voiceType)},
                                         {"voiceZukanId", engine::Value(voiceId)},
                                         {"trevanidName", engine::Value(name)},
                                         {"compVal", engine::Value(completion)}});
        }
        return;
    }
    if (!game->getAnnDispFlg())
    {
        if (checkMission())
            replaceWithMissionClear();
        return;
    }
    // With announcements on, a finished mission list takes precedence over the chance of a repeat
    // voice.
    if (checkMission())
    {
        replaceWithMissionClear();
        return;
    }
    // Otherwise, a draw from 1 to 100 of 10 or less replays the drawn voice through the event
    // screen, without a completion figure.
    if (voice && GSUtil::getInstance()->randomInt(1, 100) <= 10 && !VoiceEventLayer::getInstance())
        director->pushScene(
            engine::TransitionFade::create(0.5f, VoiceEventLayer::createScene(voiceType, voiceId, name)));
}

bool PresentLayer::checkMission()
{
    // Every mission line must be done, and an empty list counts as met.
    const std::vector<MissionList::Line> lines = MissionList::build();
    MissionSaveData* counters = MissionSaveData::getInstance();
    int met = 0;
    int presentTarget = 0;
    for (const MissionList::Line& line : lines)
    {
        met += line.done ? 1 : 0;
        if (line.kind == MissionList::Kind::Present)
            presentTarget = line.target;
    }
    // The logs show each kind's progress; only the count of done lines decides the result.
    engine::log("Mission 亲密度 %d / %d", presentSettings()->getLovePoint(), 100);
    engine::log("Mission 礼物数 %d / %d", counters->getPresentCnt(), presentTarget);
    for (const MissionList::Line& line : lines)
    {
        if (line.kind == MissionList::Kind::Rare)
            engine::log("Mission %s 礼物数: %d / %d", MissionList::rarityName(line.index), line.count, line.target);
    }
    for (const MissionList::Line& line : lines)
    {
        if (line.kind == MissionList::Kind::Creature)
            engine::log("Mission 对象生物id%d=%d", line.index, line.count);
    }
    engine::log("Mission 语音收集:%d%%", getVoiceCompRate());
    engine::log("Mission 图鉴收集:%d%%", getZukanCompRate());
    const int needed = static_cast<int>(lines.size());
    engine::log("Mission 完成数 %d / %d", met, needed);
    return met == needed;
}
