/*
 * Shows a scrolling grid of creatures from the encyclopedia record, opening the creature pages
 * when a caught creature is tapped. init builds the fixed parts (backdrop, title, back button);
 * the grid is built on the first onEnter, once the screen bands can be measured from the title
 * row, and then slides in from the right. setStage reads each creature's rarity from the last-info
 * table, orders the ids rarest first, and builds one cell per id with makeCell, which reads the
 * caught state and new flag from the record. A tap clears the new flag in memory, saves the scroll
 * position and pushes the pages; the destructor saves the record. m_leaving and m_opening block
 * further taps while a transition is under way.
 */
#include "game/screens/collection/CollectionZukan.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/EaseSineOut.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/ScreenFactory.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/collection/CollectionWidgets.h"

#include <algorithm>
#include <new>

namespace
{

const char* const kZukanName = "CollectionZukan";
// Ids 0 to 39 are scanned; only an id with a rarity from 1 to 4 gets a cell.
constexpr int kCreatureCount = 40;
constexpr int kZukanColumns = 4;

bool listHolds(const engine::ValueVector& ids, int id)
{
    // This is a linear scan that compares each entry as an integer, so adding every caught id
    // costs quadratic time. At 40 ids that cost is small.
    return std::any_of(ids.begin(), ids.end(), [id](const engine::Value& v) { return v.asInt() == id; });
}

} // namespace

engine::Scene* CollectionZukan::createScene()
{
    return ScreenFactory::createScene<CollectionZukan>();
}

CollectionZukan* CollectionZukan::create()
{
    auto* layer = new (std::nothrow) CollectionZukan();
    return engine::finishCreate(layer, layer && layer->init());
}

CollectionZukan::~CollectionZukan()
{
    // Saving here is how flags cleared on this screen reach the disk when the screen is destroyed.
    if (m_zukanDM)
        m_zukanDM->save();
}

bool CollectionZukan::init()
{
    if (!engine::Layer::init())
        return false;
    setName(kZukanName);
    LayerInput::listenToTouches(this);
    setup();
    return true;
}

bool CollectionZukan::onTouchBegan(engine::Touch*, engine::Event*)
{
    // Claiming every touch makes the moved and ended calls arrive; both do nothing.
    return true;
}

void CollectionZukan::onTouchMoved(engine::Touch*, engine::Event*) {}

void CollectionZukan::onTouchEnded(engine::Touch*, engine::Event*) {}

void CollectionZukan::setup()
{
    m_zukanDM.reset(ZukanDM::create());
    m_trevanidLastInfoDM.reset(TrevanidLastInfoDM::create());
    m_trevanidDM.reset(TrevanidDM::create());
    addChild(CollectionWidgets::backdrop("GameBack300.png", kZukanName), -100);

    m_titleSprite = CollectionWidgets::title("ttl_zukan_seibutu.png", kZukanName);
    addChild(m_titleSprite, 1);

    m_menu = engine::Menu::create();
    // The menu takes the layer's own position and size rather than the window's.
    m_menu->setPosition(getPosition());
    m_menu->setContentSize(getContentSize());
    addChild(m_menu, 1);
    m_backItem = CollectionWidgets::backButton(
        m_titleSprite->getPositionY(), [this](engine::Ref* sender) { backTapped(sender); }, kZukanName);
    m_menu->addChild(m_backItem);

    int tab = 3;
    addComponent(MenuComponent::create(&tab));
}

void CollectionZukan::onEnter()
{
    engine::Layer::onEnter();
    // Clearing this on every entry re-enables cell taps when the pushed pages are popped.
    m_opening = false;
    if (m_setupFlg)
    {
        if (m_scrollView)
            m_scrollView->setInnerContainerPosition(engine::Vec2(0.0f, m_scrollPosY));
        return;
    }
    m_setupFlg = true;
    // The bands must be measured before setStage, which reads their footerTop and topRowBottom
    // values.
    m_bands = MenuComponent::measureBands(this, CollectionWidgets::topRowBottom(m_titleSprite, m_backItem));
    setStage();
    const float width = engine::Director::getInstance()->getWinSize().width;
    for (engine::Node* cell : m_scrollMenu->getChildren())
    {
        // Each cell starts one window width to the right and, after 0.5 s, eases back over 0.25 s.
        // Example: with width 960, a cell at x = 50 starts at 1010.
        cell->setPositionX(cell->getPositionX() + width);
        cell->runAction(engine::EaseSineOut::create(engine::Sequence::create(
            engine::DelayTime::create(0.5f), engine::MoveBy::create(0.25f, engine::Vec2(-width, 0.0f)), nullptr)));
    }
}

engine::MenuItemSprite* CollectionZukan::makeCell(int id, int rarity)
{
    // The rarity picks the background frame: rarity 3 gives "pr_bg_103.png".
    engine::MenuItemSprite* cell = CollectionWidgets::button(
        engine::StringUtils::format("pr_bg_10%d.png", rarity), [this](engine::Ref* sender) { zukanTapped(sender); },
        kZukanName);
    cell->setTag(id);
    const engine::Size size = cell->getContentSize();

    engine::Sprite* badge =
        CollectionWidgets::frameSprite(engine::StringUtils::format("txt_zukan_rare_10%d.png", rarity), kZukanName);
    const engine::Size badgeSize = badge->getContentSize();
    const float badgeScale = badge->getScale();
    // Hung over the cell's top edge by design; the rows stand far enough apart to take it.
    badge->setPosition(engine::Vec2(size.width - 0.5f * badgeSize.width * badgeScale,
                                    size.height - 0.2f * badgeSize.height * badgeScale));
    cell->addChild(badge, 1);

    engine::Sprite* mark = CollectionWidgets::frameSprite("ing_new.png", kZukanName);
    mark->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    mark->setPosition(engine::Vec2(-3.0f, badge->getPositionY()));
    // The new mark shows only for a caught creature whose flag is set, so a flag left on an
    // uncaught id stays hidden.
    mark->setVisible(getZukanFlg(id) && hasZukanID(id));
    cell->addChild(mark, 1, kNewMarkTag);

    engine::Sprite* picture =
        CollectionWidgets::frameSprite(engine::StringUtils::format("cb_frame_1%02d", id), kZukanName);
    picture->setScale(0.8f);
    picture->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    cell->addChild(picture, 0);

    if (!hasZukanID(id))
    {
        // Removing the callback makes a tap on an uncaught cell do nothing, and its picture is
        // hidden behind the "？".
        cell->setCallback(nullptr);
        picture->setVisible(false);
        engine::Label* unknown = CollectionWidgets::label("？", 34.0f, kZukanName);
        unknown->setColor(engine::Color3B(0, 0, 0));
        unknown->setOpacity(127);
        // Centred on the glyph itself: the face's own advance and baseline put a corner-anchored mark low left.
        unknown->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        unknown->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
        const engine::Rect ink = unknown->getTextBounds();
        // The shift moves the midpoint of the drawn glyph onto the centre of the label's box. It
        // is skipped when the text bounds are empty, which keeps the plain centred position.
        if (ink.size.width > 0.0f && ink.size.height > 0.0f)
            unknown->setPosition(unknown->getPosition() +
                                 engine::Vec2(unknown->getContentSize().width / 2.0f - ink.getMidX(),
                                              unknown->getContentSize().height / 2.0f - ink.getMidY()));
        cell->addChild(unknown, 0);
    }
    return cell;
}

void CollectionZukan::setStage()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (m_scrollView)
    {
        // The list layer is a child of the scroll view, so it goes with the view; only the pointer
        // needs clearing.
        m_scrollMenu->removeFromParentAndCleanup(true);
        m_scrollView->removeFromParentAndCleanup(true);
        m_scrollMenu = nullptr;
        m_scrollView = nullptr;
        m_listLayer = nullptr;
    }

    engine::Size cellSize(64.0f, 64.0f);
    // Every cell is laid out with the size of the rarity-1 frame, or with 64 by 64 when that frame
    // is missing.
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("pr_bg_101.png"))
        cellSize = frame->getOriginalSize();
    else
        engine::logWarning("CollectionZukan: no frame \"pr_bg_101.png\"");

    // Rarest first, then by id. A creature without a rarity 1-4 is left out.
    m_zukanIDList.clear();
    std::vector<std::pair<int, int>> shown; // id, rarity
    std::vector<int> rarities(kCreatureCount, 0);
    std::string missing;
    for (int id = 0; id < kCreatureCount; ++id)
    {
        const engine::ValueMap row = m_trevanidLastInfoDM ? m_trevanidLastInfoDM->getInfoById(id) : engine::ValueMap();
        auto found = row.find("rareLv");
        if (found == row.end())
        {
            // The ids with no rarity are gathered into one warning, for example "3, 17", instead
            // of one warning per id.
            missing += engine::StringUtils::format(missing.empty() ? "%d" : ", %d", id);
            continue;
        }
        rarities[static_cast<size_t>(id)] = found->second.asInt();
    }
    if (!missing.empty())
        engine::logWarning("CollectionZukan: no rarity for creature %s, left out of the grid", missing.c_str());
    // Rarity runs from 4 down to 1 and ids run upward, so both the cells and the caught-id list
    // come out in grid order.
    for (int rarity = 4; rarity >= 1; --rarity)
    {
        for (int id = 0; id < kCreatureCount; ++id)
        {
            if (rarities[static_cast<size_t>(id)] != rarity)
                continue;
            shown.emplace_back(id, rarity);
            if (hasZukanID(id) && !listHolds(m_zukanIDList, id))
                m_zukanIDList.emplace_back(id);
        }
    }

    // This rounds up: 38 shown creatures give (38 + 3) / 4 = 10 rows.
    const int rows = (static_cast<int>(shown.size()) + kZukanColumns - 1) / kZukanColumns;
    // The last row stands a row's pitch above the footer's bar.
    const float top = rows * cellSize.height * 1.3f + m_bands.footerTop;

    engine::Vector<engine::MenuItem*> cells;
    for (size_t k = 0; k < shown.size(); ++k)
    {
        engine::MenuItemSprite* cell = makeCell(shown[k].first, shown[k].second);
        const int column = static_cast<int>(k) % kZukanColumns;
        const int row = static_cast<int>(k) / kZukanColumns;
        // Columns step 5% wider than a cell from x = 50: column 3 with width 100 lands at 365.
        cell->setPosition(engine::Vec2(static_cast<float>(column) * cellSize.width * 1.05f + 50.0f,
                                       top - row * cellSize.height * 1.3f));
        cells.pushBack(cell);
    }

    // The footer height is added again below the last row's pitch, so the content height is 1380 +
    // 80 = 1460 in the example above.
    m_listLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, top + m_bands.footerTop);
    m_scrollMenu = ScrollMenu::createWithArray(cells);
    m_scrollMenu->setPosition(m_listLayer->getPosition());
    m_scrollMenu->setContentSize(m_listLayer->getContentSize());

    m_scrollView = ScrollViewEx::create(m_scrollMenu);
    m_scrollView->setPosition(engine::Vec2(0.0f, 0.0f));
    m_scrollView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    m_scrollView->setBounceEnabled(true);
    m_scrollView->setInertiaMaxSpeed(1200.0f);
    m_scrollView->setInnerContainerSize(m_listLayer->getContentSize());
    m_scrollView->addChild(m_listLayer);
    // From the window's bottom up to the title row, a little under it, so no cell rests under the title.
    m_scrollView->setContentSize(engine::Size(win.width, std::max(0.0f, m_bands.topRowBottom - 2.0f)));
    m_scrollView->setScrollBarEnabled(false);
    m_scrollView->addEventListener([this](engine::Ref* sender, engine::ui::ScrollView::EventType type)
                                   { scrollViewEvent(sender, static_cast<int>(type)); });
    addChild(m_scrollView, 0);
    // The list starts at its first row; a later entry restores the saved position instead.
    m_scrollView->jumpToTop();
}

bool CollectionZukan::hasZukanID(int id) const
{
    engine::__Dictionary* record = m_zukanDM ? m_zukanDM->getDict() : nullptr;
    // Only whether the "ZukanID_<id>" key exists counts; its value is never read.
    return record && record->objectForKey(engine::StringUtils::format("ZukanID_%d", id)) != nullptr;
}

bool CollectionZukan::getZukanFlg(int id) const
{
    engine::__Dictionary* record = m_zukanDM ? m_zukanDM->getDict() : nullptr;
    auto* flag =
        record ? dynamic_cast<engine::__String*>(record->objectForKey(engine::StringUtils::format("ZukanFlg_%d", id)))
               : nullptr;
    return flag && flag->boolValue();
}

void CollectionZukan::setZukanFlg(int id, int value)
{
    if (!m_zukanDM)
        return;
    // The flag is stored as a decimal string, which getZukanFlg reads back through boolValue.
    m_zukanDM->getDict()->setObject(engine::__String::createWithFormat("%d", value),
                                    engine::StringUtils::format("ZukanFlg_%d", id));
}

void CollectionZukan::hideNewMark(int id)
{
    // Cells are found by their creature-id tag, so an id with no cell (uncaught or missing rarity)
    // makes this a no-op.
    engine::Node* cell = m_scrollMenu ? m_scrollMenu->getChildByTag(id) : nullptr;
    if (engine::Node* mark = cell ? cell->getChildByTag(kNewMarkTag) : nullptr)
        mark->setVisible(false);
}

void CollectionZukan::zukanTapped(engine::Ref* sender)
{
    auto* cell = dynamic_cast<engine::Node*>(sender);
    // A second tap before the pages arrive would push them twice.
    if (!cell || m_leaving || m_opening)
        return;
    m_opening = true;
    GSUtilSound::getInstance()->playSE("Sound_SelectTrevani", false, 0.2f);
    m_selectZukanID = cell->getTag();
    // Clearing the flag and hiding the mark happen before the push, so the mark is gone when the
    // pages are popped.
    setZukanFlg(m_selectZukanID, 0);
    if (engine::Node* mark = cell->getChildByTag(kNewMarkTag))
        mark->setVisible(false);
    // The scroll position is saved before the push, so onEnter can put the grid back where the tap
    // happened.
    m_scrollPosY = m_scrollView->getInnerContainerPosition().y;
    engine::Director::getInstance()->pushScene(
        engine::TransitionFade::create(0.5f, ScreenRegistry::createScene("CollectionZukanSwipeLayer")));
}

void CollectionZukan::backTapped(engine::Ref*)
{
    if (m_leaving)
        return;
    // Setting m_leaving here also blocks cell taps during the fade out.
    m_leaving = true;
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    CollectionWidgets::fadeTo("CollectionScene");
}

void CollectionZukan::scrollViewEvent(engine::Ref*, int) {}
