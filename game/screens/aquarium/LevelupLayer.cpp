/*
 * Shows a level-up list of open aquariums, one row each with its picture, name, level, experience
 * bar, points still needed and a level-up button, inside a vertical scroll view under a title and
 * a scrolling ticker. A button tap pours the player's raising points into that aquarium through
 * LevelupGauge, ticked every frame. A run ends below the level's end, which saves the collected
 * points, or at a level-up, which writes the new level and requirement, saves, and shows a popup
 * until levelupPopupClosed. Both menus stay disabled during a run.
 */
#include "game/screens/aquarium/LevelupLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/ScrollView.h"

#include "game/data/AquariumDM.h"
#include "game/data/AquariumInfoDM.h"
#include "game/data/GameSettings.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LabWidgets.h"
#include "game/screens/LayerInput.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/aquarium/AquariumLevelupLayer.h"
#include "game/screens/lab/LabScene.h"

#include <algorithm>

using engine::Vec2;

namespace
{

// Rows are built for aquarium numbers 0 to 3; the number is also each row's tag offset and its
// button's tag.
constexpr int kAquariums = 4;
// Row tags and level-label tags share the value 100 without clashing: rows are children of the
// list layer, level labels children of their row.
constexpr int kRowTag = 100;
constexpr int kRowLevelTag = 100;
constexpr int kBarTag = 200;
constexpr int kNeedTag = 300;
constexpr int kPointsTag = 400;

/// The points level `level` of `aquarium` needs; 0 when the table has no
/// entry for it (a level the player cannot leave).
int requirement(AquariumInfoDM* info, int aquarium, int level)
{
    const int points = info ? info->getPoint(aquarium, level) : 0;
    if (points <= 0 && level < LevelupLayer::kTopLevel)
        engine::logWarning("LevelupLayer: no requirement for level %d of aquarium %d, shown as the top level", level,
                           aquarium);
    return std::max(0, points);
}

// Returns null when the row is null, or when the tagged child is missing or is not a label, so
// setLabelText then does nothing.
engine::Label* childLabel(engine::Node* row, int tag)
{
    return row ? dynamic_cast<engine::Label*>(row->getChildByTag(tag)) : nullptr;
}

void setLabelText(engine::Node* row, int tag, const std::string& text)
{
    if (engine::Label* label = childLabel(row, tag))
        label->setString(text);
}

} // namespace

LevelupLayer* LevelupLayer::create()
{
    auto* layer = new (std::nothrow) LevelupLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

LevelupLayer::~LevelupLayer() = default;

// Keys are heard from the start, but makeLive runs only once setup has built the scroll list; a
// failed setup makes create return null.
bool LevelupLayer::init()
{
    if (!engine::Layer::init())
        return false;
    setName("LevelupLayer");
    LayerInput::listenToKeys(this);
    if (!setup())
        return false;
    makeLive();
    return true;
}

bool LevelupLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

void LevelupLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void LevelupLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void LevelupLayer::onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event*)
{
    if (key == engine::EventKeyboard::KeyCode::KEY_BACK)
        GSUtilScreens::getInstance()->onBackKey();
}

// Returns null before the list layer exists, or when no child has tag 100 + i.
engine::Node* LevelupLayer::row(int i) const
{
    return m_listLayer ? m_listLayer->getChildByTag(kRowTag + i) : nullptr;
}

bool LevelupLayer::setup()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_aquariumDM.reset(AquariumDM::create());
    AquariumInfoDM* info = AquariumInfoDM::create();
    addTitle();
    addTicker();
    addCloseMenu();

    engine::Sprite* frame = engine::Sprite::createWithSpriteFrameName("frame_itm.png");
    const float frameHeight = frame ? frame->getContentSize().height : 0.0f;
    // The list is five rows at 1.2 frame heights plus 200: a 50-high frame gives 500, and a
    // missing frame gives 200.
    m_listLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, frameHeight * 1.2f * 5 + 200);
    const engine::Size list = m_listLayer->getContentSize();

    engine::Vector<engine::MenuItem*> buttons;
    int shown = 0;
    for (int i = 0; i < kAquariums; ++i)
    {
        engine::Sprite* rowSprite = engine::Sprite::createWithSpriteFrameName("bg_list_lvup.png");
        if (!rowSprite)
            rowSprite = engine::Sprite::create();
        const engine::Size rowSize = rowSprite->getContentSize();
        // The slot comes from `shown`, not `i`, so closed aquariums leave no gap: with rows 60
        // high, the first shown row is centred at height − 30 and the second at height − 96.
        rowSprite->setPosition(
            Vec2(list.width / 2.0f, list.height - rowSize.height / 2.0f - shown * rowSize.height * 1.1f));
        m_listLayer->addChild(rowSprite, 0, kRowTag + i);
        // Aquarium 0 is always open; any other counts as open when the aquarium data holds the key
        // AquariumID_i.
        const bool open = i == 0 || (m_aquariumDM && m_aquariumDM->getAquariumData()->objectForKey(
                                                         engine::StringUtils::format("AquariumID_%d", i)));
        if (!open)
        {
            // A closed row stays in the list, hidden and tagged, so row(i) still finds it, but it
            // gets no button.
            rowSprite->setVisible(false);
            continue;
        }
        ++shown;
        fillRow(rowSprite, i, info, buttons);
    }
    // A missing menu or scroll view fails setup, and therefore init.
    return addScrollList(buttons);
}

void LevelupLayer::addTitle()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_title = engine::Sprite::createWithSpriteFrameName("ttl_lvlup.png");
    if (!m_title)
        m_title = engine::Sprite::create();
    m_title->setAnchorPoint(Vec2(0.0f, 0.5f));
    // The title is left-anchored at x 10, with its centre one title height below the window top
    // plus 5.5.
    m_title->setPosition(Vec2(10.0f, win.height - m_title->getContentSize().height + 5.5f));
    addChild(m_title);
}

void LevelupLayer::addTicker()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_tickerBar = engine::Sprite::createWithSpriteFrameName("bg_perlwhite.png");
    if (!m_tickerBar)
        m_tickerBar = engine::Sprite::create();
    const engine::Size barSize = m_tickerBar->getContentSize();
    // The bar sits one bar height below the title's lower edge.
    m_tickerBar->setPosition(
        Vec2(win.width / 2.0f, m_title->getPositionY() - m_title->getContentSize().height / 2.0f - barSize.height));
    addChild(m_tickerBar, 1);

    engine::Label* ticker =
        LabWidgets::outlinedLabel("升级之后，稀有生物的出现率会提升", 12, engine::Color4B(255, 255, 255, 255), 1);
    engine::ClippingNode* clip = engine::ClippingNode::create();
    if (ticker && clip)
    {
        ticker->setTextColor(engine::Color4B::BLACK);
        ticker->setAnchorPoint(Vec2::ZERO);
        // Centred in the bar: the stencil is the bar, so any line lower than that loses its lower half.
        const Vec2 start(10.0f, (barSize.height - ticker->getContentSize().height) / 2.0f);
        ticker->setPosition(start);
        const float run = -1.2f * ticker->getContentSize().width;
        ticker->runAction(engine::Repeat::create(
            engine::Sequence::create(engine::DelayTime::create(1.0f), engine::MoveBy::create(7.0f, Vec2(run, 0.0f)),
                                     engine::CallFunc::create([ticker, start] { ticker->setPosition(start); }),
                                     nullptr),
            4294967295u));
        engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName("bg_perlwhite.png");
        if (!stencil)
            stencil = engine::Sprite::create();
        // Scaled to 0.95 and centred on the bar, the stencil clips the line just inside the bar's
        // edges; the 0.01 alpha threshold clips to the image's drawn pixels rather than its
        // rectangle.
        stencil->setScale(0.95f);
        stencil->setPosition(Vec2(barSize.width / 2.0f, barSize.height / 2.0f));
        clip->setStencil(stencil);
        clip->setAlphaThreshold(0.01f);
        clip->setAnchorPoint(Vec2::ZERO);
        clip->setContentSize(win);
        clip->setPosition(Vec2::ZERO);
        clip->addChild(ticker);
        m_tickerBar->addChild(clip);
    }
}

void LevelupLayer::addCloseMenu()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_closeMenu = engine::Menu::create();
    m_closeMenu->setPosition(getPosition());
    m_closeMenu->setContentSize(getContentSize());
    if (engine::MenuItemSprite* close =
            LabWidgets::frameButton("btn_close.png", [this](engine::Ref*) { closeTapped(); }))
    {
        close->setPosition(Vec2(win.width - close->getContentSize().width * 0.6f, m_title->getPositionY() - 2.0f));
        m_closeMenu->addChild(close);
    }
    addChild(m_closeMenu);
}

void LevelupLayer::fillRow(engine::Sprite* rowSprite, int i, AquariumInfoDM* info,
                           engine::Vector<engine::MenuItem*>& buttons)
{
    GameSettings* settings = GameSettings::getInstance();
    const engine::Size rowSize = rowSprite->getContentSize();
    if (engine::Sprite* picture =
            engine::Sprite::createWithSpriteFrameName(engine::StringUtils::format("img_Lv_Aqua10%d.png", i)))
    {
        picture->setPosition(Vec2(picture->getContentSize().width * 0.6f, rowSize.height / 2.0f));
        rowSprite->addChild(picture);
    }
    const int level = settings->getAquariumLevel(i);
    // Without the info table the name is an empty string.
    engine::Label* name = LabWidgets::outlinedLabel(info ? info->getAquariumInfo(i)["name"].asString() : "", 18,
                                                    engine::Color4B::BLACK, 1);
    engine::Label* levelLabel =
        LabWidgets::outlinedLabel(engine::StringUtils::format("Lv %d", level), 18, engine::Color4B::BLACK, 1);
    if (name && levelLabel)
    {
        name->setAnchorPoint(Vec2::ZERO);
        name->setTextColor(engine::Color4B(248, 200, 11, 255));
        name->setPosition(Vec2(80.0f, rowSize.height * 0.3f));
        rowSprite->addChild(name);
        levelLabel->setAnchorPoint(Vec2(1.0f, 0.0f));
        levelLabel->setPosition(Vec2(225.0f, name->getPositionY()));
        // Tagged kRowLevelTag + i so that levelUp can rewrite the text after a level-up.
        rowSprite->addChild(levelLabel, 0, kRowLevelTag + i);
    }
    engine::ProgressTimer* bar = addRowBar(rowSprite, i);

    engine::MenuItemSprite* button =
        LabWidgets::frameButton("btn_lvup_02.png", [this](engine::Ref* sender) { lvupTapped(sender); });
    if (button)
    {
        // The y is the row's position in the list, because the scroll menu shares the list's
        // coordinates; the tag lets lvupTapped and button(i) recover the aquarium.
        button->setPosition(Vec2(rowSize.width - button->getContentSize().width * 0.55f, rowSprite->getPositionY()));
        button->setTag(i);
        buttons.pushBack(button);
    }

    showRowProgress(rowSprite, i, level, info, bar, button);
}

engine::ProgressTimer* LevelupLayer::addRowBar(engine::Sprite* rowSprite, int i)
{
    engine::Sprite* barBack = engine::Sprite::createWithSpriteFrameName("prgb_bg.png");
    engine::Sprite* barFill = engine::Sprite::createWithSpriteFrameName("prgb_val.png");
    engine::ProgressTimer* bar = barFill ? engine::ProgressTimer::create(barFill) : nullptr;
    if (barBack && bar)
    {
        barBack->setPosition(Vec2(155.0f, barBack->getContentSize().height * 1.5f));
        rowSprite->addChild(barBack);
        bar->setType(engine::ProgressTimer::Type::BAR);
        bar->setMidpoint(Vec2(0.0f, 0.0f));
        bar->setBarChangeRate(Vec2(1.0f, 0.0f));
        bar->setPosition(Vec2(155.0f, barBack->getPositionY()));
        rowSprite->addChild(bar, 0, kBarTag + i);
    }
    return bar;
}

void LevelupLayer::showRowProgress(engine::Sprite* rowSprite, int i, int level, AquariumInfoDM* info,
                                   engine::ProgressTimer* bar, engine::MenuItemSprite* button)
{
    GameSettings* settings = GameSettings::getInstance();
    // A stored last point of -1 means none has been set yet: the table's requirement is fetched
    // and stored, and collected stays 0. Otherwise collected is the stored now point; for example,
    // 30 of 120 fills the bar to 25%.
    int last = settings->getAquariumExpLastPoint(i);
    int collected = 0;
    if (last == -1)
    {
        last = requirement(info, i, level);
        settings->setAquariumExpLastPoint(i, last);
    }
    else
    {
        collected = settings->getAquariumExpNowPoint(i);
    }
    engine::Label* need = LabWidgets::outlinedLabel("到下一等级还需", 10, engine::Color4B::BLACK, 1);
    engine::Label* points =
        LabWidgets::outlinedLabel(engine::StringUtils::format("%dpt", last - collected), 10, engine::Color4B::BLACK, 1);
    if (need && points)
    {
        need->setAnchorPoint(Vec2(0.0f, 0.5f));
        need->setPosition(Vec2(80.0f, 28.0f));
        rowSprite->addChild(need, 0, kNeedTag + i);
        points->setAnchorPoint(Vec2(1.0f, 0.5f));
        points->setPosition(Vec2(225.0f, 28.0f));
        rowSprite->addChild(points, 0, kPointsTag + i);
    }
    // At the top level, or with no positive requirement, the row is drawn as finished and its
    // button loses its callback, so taps on it do nothing.
    if (level < kTopLevel && last > 0)
    {
        if (bar)
            bar->setPercentage(100.0f * static_cast<float>(collected) / static_cast<float>(last));
    }
    else
    {
        if (level < kTopLevel)
            engine::logWarning("LevelupLayer: aquarium %d at level %d needs %d points, shown as the top level", i,
                               level, last);
        showTopLevel(i, button);
        if (button)
            button->setCallback(nullptr);
    }
}

bool LevelupLayer::addScrollList(const engine::Vector<engine::MenuItem*>& buttons)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Size list = m_listLayer->getContentSize();
    // The buttons share the rows' coordinates: the menu lies at the list's origin.
    ScrollMenu* menu = ScrollMenu::createWithArray(buttons);
    if (!menu)
        return false;
    m_lvupMenu = menu;
    m_lvupMenu->setPosition(getPosition());
    m_lvupMenu->setContentSize(getContentSize());
    m_scrollView = ScrollViewEx::create(m_lvupMenu);
    if (!m_scrollView)
        return false;
    m_scrollView->setAnchorPoint(Vec2(0.0f, 1.0f));
    m_scrollView->setPosition(Vec2(0.0f, m_tickerBar->getPositionY() - 25.0f));
    m_scrollView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    m_scrollView->setBounceEnabled(true);
    // The viewport is 80% of the window high and hangs from 25 below the ticker's centre; the
    // inner container is the full list, so a taller list scrolls.
    m_scrollView->setContentSize(engine::Size(win.width, win.height * 0.8f));
    m_scrollView->setInnerContainerSize(list);
    m_scrollView->addChild(m_listLayer);
    m_scrollView->setScrollBarEnabled(false);
    addChild(m_scrollView);
    return true;
}

engine::MenuItemSprite* LevelupLayer::button(int i) const
{
    // Buttons are tagged with their aquarium number, so this finds aquarium i's button, or null.
    return m_lvupMenu ? dynamic_cast<engine::MenuItemSprite*>(m_lvupMenu->getChildByTag(i)) : nullptr;
}

// Marks row i as finished. The button gets the max image in both states, with the pressed one
// greyed; the bar gets the full image at 100%; the need label gets a fixed message in pink; and
// the points label is hidden. When a frame is missing, the old images stay.
void LevelupLayer::showTopLevel(int i, engine::MenuItemSprite* button)
{
    if (button)
    {
        engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName("btn_lvup_02_max.png");
        engine::Sprite* pressed = engine::Sprite::createWithSpriteFrameName("btn_lvup_02_max.png");
        if (normal && pressed)
        {
            pressed->setColor(engine::Color3B(166, 166, 166));
            button->setNormalImage(normal);
            button->setSelectedImage(pressed);
        }
    }
    engine::Node* rowNode = row(i);
    if (auto* bar = rowNode ? dynamic_cast<engine::ProgressTimer*>(rowNode->getChildByTag(kBarTag + i)) : nullptr)
    {
        if (engine::Sprite* full = engine::Sprite::createWithSpriteFrameName("prgb_max.png"))
            bar->setSprite(full);
        bar->setPercentage(100.0f);
    }
    if (engine::Label* need = childLabel(rowNode, kNeedTag + i))
    {
        need->setString("无法继续提升等级");
        need->setTextColor(engine::Color4B(252, 82, 153, 255));
    }
    if (engine::Label* points = childLabel(rowNode, kPointsTag + i))
        points->setVisible(false);
}

void LevelupLayer::lvupTapped(engine::Ref* sender)
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // The button's tag is the aquarium number; the run then uses all of the player's current
    // raising points.
    if (auto* item = dynamic_cast<engine::Node*>(sender))
        m_aquariumNo = item->getTag();
    startExpGauge(GameSettings::getInstance()->getShiikuPoint());
}

void LevelupLayer::startExpGauge(int points)
{
    // Nothing starts when there are no points or when the aquarium number is outside 0 to 3.
    if (points == 0 || m_aquariumNo < 0 || m_aquariumNo >= kAquariums)
        return;
    GameSettings* settings = GameSettings::getInstance();
    GSUtilSound::getInstance()->playSE("Sound_Gauge", false, 0.2f);
    // Both menus are disabled for the run, so a second run can't start and the screen can't close
    // mid-run.
    m_closeMenu->setEnabled(false);
    m_lvupMenu->setEnabled(false);
    const int left = m_gauge.start(points, settings->getAquariumExpNowPoint(m_aquariumNo),
                                   settings->getAquariumExpLastPoint(m_aquariumNo));
    // In memory only: the run's end writes everything in one save, so a run
    // cut short leaves the file as it was.
    settings->setShiikuPoint(left);
    // updateExpGauge then runs every frame until a Stopped or LevelUp tick unschedules it.
    schedule(static_cast<engine::SEL_SCHEDULE>(&LevelupLayer::updateExpGauge));
}

void LevelupLayer::updateExpGauge(float)
{
    const int i = m_aquariumNo;
    engine::Node* rowNode = row(i);
    LabScene* lab = LabScene::getInstance();
    engine::Label* labPoints = lab ? lab->getShiikuPointLabel() : nullptr;
    auto* bar = rowNode ? dynamic_cast<engine::ProgressTimer*>(rowNode->getChildByTag(kBarTag + i)) : nullptr;

    // Each Moved tick redraws the bar, the lab's points label and the row's points still needed;
    // the other two cases end the run.
    switch (m_gauge.tick())
    {
    case LevelupGauge::Tick::Moved:
        if (labPoints)
            labPoints->setString(LabWidgets::pointsText(m_gauge.pointsWhileMoving()));
        if (bar)
            bar->setPercentage(m_gauge.percentage());
        setLabelText(rowNode, kPointsTag + i, LabWidgets::pointsText(m_gauge.stillNeeded()));
        return;
    case LevelupGauge::Tick::Stopped:
    {
        unschedule(static_cast<engine::SEL_SCHEDULE>(&LevelupLayer::updateExpGauge));
        GameSettings* settings = GameSettings::getInstance();
        // The gauge's target becomes the collected points, the menus come back, and this single
        // save writes the whole run.
        settings->setAquariumExpNowPoint(i, m_gauge.target);
        if (labPoints)
            labPoints->setString(LabWidgets::pointsText(m_gauge.pointsAfterStop()));
        m_closeMenu->setEnabled(true);
        m_lvupMenu->setEnabled(true);
        settings->save();
        return;
    }
    case LevelupGauge::Tick::LevelUp:
        levelUp(rowNode, bar, labPoints);
        return;
    }
}

void LevelupLayer::levelUp(engine::Node* rowNode, engine::ProgressTimer* bar, engine::Label* labPoints)
{
    const int i = m_aquariumNo;
    GameSettings* settings = GameSettings::getInstance();
    m_tickerBar->setVisible(false);
    GSUtilSound::getInstance()->playSE("Sound_LvUp", false, 0.2f);

    const int oldLevel = settings->getAquariumLevel(i);
    // The level rises by one and never passes kTopLevel: with a top of 10, level 8 becomes 9, and
    // 9 or above becomes 10.
    const int level = oldLevel >= kTopLevel - 1 ? kTopLevel : oldLevel + 1;
    settings->setAquariumLevel(i, level);
    setLabelText(rowNode, kRowLevelTag + i, engine::StringUtils::format("Lv %d", level));
    if (labPoints)
        labPoints->setString(LabWidgets::pointsText(m_gauge.pointsAfterLevelUp()));
    if (LabScene* lab = LabScene::getInstance())
        lab->setCardLevel(i, level);

    // The new level starts empty. Below the top, its requirement comes from requirement(); at the
    // top, the raw table value is used without the warning.
    settings->setAquariumExpNowPoint(i, 0);
    AquariumInfoDM* info = AquariumInfoDM::create();
    const int next = level < kTopLevel ? requirement(info, i, level) : (info ? info->getPoint(i, level) : 0);
    // Setting the gauge's max matters only if it is ticked again; it is unscheduled below.
    m_gauge.max = next;
    settings->setAquariumExpLastPoint(i, next);
    if (bar)
        bar->setPercentage(level < kTopLevel ? 0.0f : 100.0f);
    // A level with no positive requirement is treated like the top: the row is shown as finished
    // and its button is disabled.
    if (level < kTopLevel && next > 0)
    {
        setLabelText(rowNode, kPointsTag + i, LabWidgets::pointsText(next));
    }
    else
    {
        engine::MenuItemSprite* item = button(i);
        showTopLevel(i, item);
        if (item)
            item->setEnabled(false);
    }
    settings->save();

    unschedule(static_cast<engine::SEL_SCHEDULE>(&LevelupLayer::updateExpGauge));
    // The popup lives in a holder scene added at z 70 under PopupHolder::kTag, which
    // levelupPopupClosed removes; until then the list is hidden and the close menu disabled.
    engine::Scene* holder = engine::Scene::create();
    if (AquariumLevelupLayer* popup = AquariumLevelupLayer::create(m_title))
    {
        holder->addChild(popup);
        LabWidgets::popIn(popup);
    }
    addChild(holder, 70, PopupHolder::kTag);
    m_scrollView->setVisible(false);
    m_lvupMenu->setEnabled(true);
    m_closeMenu->setEnabled(false);
}

// Undoes levelUp's screen changes: removes the popup holder and shows the list, the close menu and
// the ticker again.
void LevelupLayer::levelupPopupClosed()
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    removeChildByTag(PopupHolder::kTag, true);
    m_scrollView->setVisible(true);
    m_closeMenu->setEnabled(true);
    m_tickerBar->setVisible(true);
}

// Closing is handed to the lab scene's popupClosed; nothing is saved here.
void LevelupLayer::closeTapped()
{
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    if (LabScene* lab = LabScene::getInstance())
        lab->popupClosed();
}
