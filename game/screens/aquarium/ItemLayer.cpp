/*
 * Shows the aquarium's item panel: a horizontal table of item cells, a description strip above it,
 * and use and cancel buttons. `init` calls `setup`, which builds every node, loads the item ids
 * and fills the table; the table then calls back `numberOfCellsInTableView`, `cellSizeForTable`
 * and `tableCellAtIndex` for each visible cell. `tableCellTouched` records `m_selectedIndex`, and
 * `useTapped` reads it either to add an egg or to speed the tank up, saving the lowered stock
 * through a `SaveStep`. Stock lives in the `ItemStockInfoDM` dictionary under "ItemID_<id>" keys.
 * While the tutorial lock is on, a hand points first at cell 0 and then at the use button.
 */
#include "game/screens/aquarium/ItemLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/CardinalSplineTo.h"
#include "engine/scene/actions/PointArray.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/extension/TableViewCell.h"

#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"
#include "game/data/ItemStockInfoDM.h"
#include "game/data/SaveStep.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/aquarium/ScrollBarView.h"

#include <algorithm>
#include <new>

namespace
{
// Duration of each half of a two-step scale pulse, used by `popIn` and by the use-button hand in
// `tableCellTouched`.
const float kItemPopStep = 0.07f;

// The art ships some panels both as files and as frames: frame first, then file.
engine::Sprite* makeSprite(const std::string& name)
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
    if (!sprite)
        sprite = engine::Sprite::create(name);
    // If neither a frame nor a file is found, the name is logged once and an empty sprite is
    // returned, so callers that never check for null still get a node.
    if (!sprite)
    {
        engine::logOnce("ItemLayer.image." + name, engine::LogLevel::Warning, "ItemLayer: no image \"%s\"",
                        name.c_str());
        sprite = engine::Sprite::create();
    }
    return sprite;
}

// A cell's background is centred at this height in the cell, for a panel `panelHeight` tall.
float cellBackgroundY(float panelHeight)
{
    // For a 200-point panel: 200 × 0.925 / 2 = 92.5. `makeCell` and the scroll-bar placement in
    // `setup` both use this, so the bar is placed from where the cells really sit.
    return panelHeight * 0.925f * 0.5f;
}

// If the TTF label cannot be made, an empty default label is returned instead.
engine::Label* itemLabel(const std::string& text, float size)
{
    engine::Label* label = engine::Label::createWithTTF(text, GameFonts::kHeavy, size);
    if (!label)
        label = engine::Label::create();
    return label;
}

// The pressed state uses the same frame tinted grey (166), so the button darkens while held.
engine::MenuItemSprite* makeButton(const std::string& frame, const std::function<void(engine::Ref*)>& handler)
{
    engine::Sprite* normal = makeSprite(frame);
    engine::Sprite* selected = makeSprite(frame);
    selected->setColor(engine::Color3B(166, 166, 166));
    return engine::MenuItemSprite::create(normal, selected, handler);
}

// A missing key yields an empty string.
std::string itemText(const engine::ValueMap& row, const char* key)
{
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second.asString();
}

/// Pops `node` in, ending at the scale `rest`.
void popIn(engine::Node* node, float rest = 1.0f)
{
    // Starts at 80% of `rest`, overshoots to 110%, then settles. With `rest` 0.5 the scale goes
    // 0.4 → 0.55 → 0.5 over 2 × 0.07 s.
    node->setScale(0.8f * rest);
    node->runAction(engine::Sequence::create(engine::ScaleTo::create(kItemPopStep, 1.1f * rest),
                                             engine::ScaleTo::create(kItemPopStep, rest), nullptr));
}

void playSound(const char* name, float volume)
{
    GSUtilSound::getInstance()->playSE(name, false, volume);
}

GameSettings* itemSettings()
{
    return GameSettings::getInstance();
}
} // namespace

ItemLayer::ItemLayer() = default;

ItemLayer::~ItemLayer() = default;

ItemLayer* ItemLayer::create()
{
    // `init` runs only if allocation succeeded, and `finishCreate` receives both the pointer and
    // the result of `init`.
    auto* layer = new (std::nothrow) ItemLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

bool ItemLayer::init()
{
    if (!Layer::init())
        return false;
    // Touches are registered as swallowed, so they stop at this layer while the panel is open.
    LayerInput::listenToTouches(this, LayerInput::Touches::Swallow);
    setup();
    return true;
}

void ItemLayer::setup()
{
    const int step = itemSettings()->getTutorialStep();
    // The lock covers tutorial steps 1 to 19 inclusive. It keeps a tap outside the panel from
    // closing it and makes cell 0 show its pointing hand.
    m_tutorialLock = step >= 1 && step <= 19;

    // A translucent black dim at z 50. It stays hidden until `showOutOfStock` shows it, and
    // `popupClosed` hides it again.
    m_dimLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 100));
    m_dimLayer->setVisible(false);
    addChild(m_dimLayer, 50);

    m_itemStock.reset(ItemStockInfoDM::create());
    // The item table is handed to settings before `loadItemIds` reads it back from there. If
    // creation fails, whatever table settings already holds is used.
    if (ItemInfoDM* table = ItemInfoDM::create())
        itemSettings()->setItemInfoDM(table);
    loadItemIds();

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_itemArea = makeSprite("bg_itemArea.png");
    const engine::Size panel = m_itemArea->getContentSize();
    const float areaScale = itemSettings()->getPadFlg() ? kTabletScale : 1.0f;
    m_itemArea->setScale(areaScale);
    // The panel's centre is half its scaled height plus 112.5, so its bottom edge sits 112.5
    // points above the screen's bottom at either scale.
    m_itemArea->setPosition(engine::Vec2(win.width / 2.0f, panel.height * areaScale / 2.0f + 112.5f));
    addChild(m_itemArea);

    m_cancelButton = makeButton("btn_yameru.png", [this](engine::Ref* sender) { cancelTapped(sender); });
    // With the tutorial flag false, cancel is shown faded and cannot be pressed.
    if (!itemSettings()->getTutorialFlg())
    {
        m_cancelButton->setEnabled(false);
        m_cancelButton->setOpacity(120);
    }
    m_useButton = makeButton("btn_tukau.png", [this](engine::Ref*) { useTapped(); });
    // Use stays disabled until a cell with stock, or cell 0, is touched.
    setUseEnabled(false);

    m_descriptionPanel = makeSprite("bg_setumei.png");
    m_descriptionPanel->setVisible(false);
    const engine::Size descSize = m_descriptionPanel->getContentSize();
    // The strip sits in the panel's local space, above its top by 0.8 of the strip's height.
    // `fitDescription` may lower and shrink it later.
    m_descriptionPanel->setPosition(engine::Vec2(panel.width / 2.0f, panel.height + descSize.height * 0.8f));
    m_itemArea->addChild(m_descriptionPanel);
    m_descriptionIcon = makeSprite("item_icon_100");
    m_descriptionIcon->setScale(0.3f);
    // The icon's x is half its scaled width, so its left edge meets the strip's left edge.
    m_descriptionIcon->setPosition(
        engine::Vec2(m_descriptionIcon->getContentSize().width * 0.3f / 2.0f, descSize.height / 2.0f));
    m_descriptionPanel->addChild(m_descriptionIcon);
    m_descriptionLabel = itemLabel("", 24);
    m_descriptionLabel->setScale(0.6f);
    m_descriptionLabel->setTextColor(engine::Color4B::BLACK);
    // Centred in the strip, level with the icon: at the strip's foot it left the strip's upper half empty.
    m_descriptionLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_descriptionLabel->setPosition(engine::Vec2(descSize.width / 2.0f, descSize.height / 2.0f));
    m_descriptionPanel->addChild(m_descriptionLabel);

    m_menu = engine::Menu::create(m_useButton, m_cancelButton, nullptr);
    m_menu->alignItemsHorizontallyWithPadding(10.0f);
    m_menu->setPosition(engine::Vec2(panel.width / 2.0f, m_useButton->getContentSize().height * 0.8f));
    m_itemArea->addChild(m_menu, 10);

    // `m_hand` exists only while the mazeru tutorial flag is false. Everywhere else it is tested
    // before use.
    if (!itemSettings()->getTutorialMazeruFlg())
    {
        m_hand = makeSprite("img_hand01");
        m_hand->setScale(0.8f);
        const engine::Vec2 use = m_useButton->getPosition();
        const engine::Size useSize = m_useButton->getContentSize();
        m_hand->setPosition(engine::Vec2(use.x - m_hand->getContentSize().width * 0.8f, use.y - useSize.height * 0.8f));
        m_hand->setVisible(false);
        m_useButton->addChild(m_hand, 10);
    }

    // The table takes 95% of the panel and draws its cells from this layer as data source.
    m_table = engine::extension::TableView::create(this, panel * 0.95f);
    m_table->setDirection(engine::extension::ScrollView::Direction::HORIZONTAL);
    m_table->setVerticalFillOrder(engine::extension::TableView::VerticalFillOrder::TOP_DOWN);
    m_table->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    m_table->setPosition(engine::Vec2(10.0f, 24.0f));
    m_table->setDelegate(this);
    m_itemArea->addChild(m_table);
    // A horizontal row: its bar must be horizontal to be seen. Along the view's bottom edge it would cross the use
    // and cancel buttons, so it runs in the free strip between the cells' tops and the panel's top.
    m_scrollBar = ScrollBarView::create(m_table, 3);
    if (m_scrollBar)
    {
        // Example: the table at y 24 on a 200-point panel gives a cell centre of 24 + 92.5. With
        // 150-point cells, cellsTop is 191.5, and the bar's y is (191.5 + 200) / 2 = 195.75.
        const float cellHeight = makeSprite("bg_item.png")->getContentSize().height;
        const float cellsTop = m_table->getPositionY() + cellBackgroundY(panel.height) + cellHeight / 2.0f;
        m_scrollBar->setPositionY((cellsTop + panel.height) / 2.0f);
    }
    // Filled only now, once the ids are loaded and the scroll bar is attached.
    m_table->reloadData();
}

void ItemLayer::setHostBands(const ScreenBands& bands)
{
    // Of the host's bands, only the top one is used; it is the roof the strip must stay under.
    fitDescription(bands.top());
}

void ItemLayer::setTutorialBubble(engine::Sprite* bubble)
{
    // `tableCellTouched` checks whether this bubble is visible and keeps the strip hidden while it
    // is.
    m_tutorialBubble.reset(bubble);
}

void ItemLayer::fitDescription(float roof)
{
    // The strip stands above the panel, under the screen's top row: lower, and smaller where that leaves too little
    // room, rather than over the title and the close mark. The layer's space is the screen's at rest.
    const float areaScale = m_itemArea->getScaleY();
    const float areaHeight = m_itemArea->getContentSize().height;
    // `panelTop` is the panel's top edge in layer space, centre plus half the scaled height.
    const float panelTop = m_itemArea->getPositionY() + 0.5f * areaHeight * areaScale;
    // The strip converted to layer space. Its local y is measured from the panel's bottom, so
    // subtracting `areaHeight` gives the offset above the top; e.g. local y 240 on a 200-point
    // panel at scale 1.5 lies 60 points above `panelTop`.
    const LayoutFit::Span strip{m_descriptionPanel->getContentSize().height * areaScale,
                                panelTop + (m_descriptionPanel->getPositionY() - areaHeight) * areaScale};
    // Only the top row decides whether it moves.
    if (!LayoutFit::keepUnder(strip, roof).moved)
        return;
    // The strip is stood on the panel's top and kept under the roof, shrinking if it must.
    const LayoutFit::Result out = LayoutFit::standOn(strip, panelTop, roof);
    // Remembered so that `popIn` in `tableCellTouched` settles at this scale rather than at 1.
    m_descriptionScale = out.scale;
    // The reverse of the conversion above: the layer-space centre goes back to the panel's local
    // space.
    m_descriptionPanel->setPositionY(areaHeight + (out.centre - panelTop) / areaScale);
    m_descriptionPanel->setScale(out.scale);
}

void ItemLayer::loadItemIds()
{
    // Cleared first, so a missing table or a malformed list leaves an empty table rather than
    // stale ids.
    m_itemIds.clear();
    ItemInfoDM* table = itemSettings()->getItemInfoDM();
    if (!table)
        return;
    const engine::ValueMap data = table->getItemList();
    auto arr = data.find("arr");
    if (arr == data.end() || arr->second.getType() != engine::Value::Type::VECTOR)
        return;
    // Table index i maps to the i-th map row that has "shop_id". Other rows are skipped, so
    // indices follow only the kept rows.
    for (const engine::Value& row : arr->second.asValueVector())
    {
        if (row.getType() != engine::Value::Type::MAP)
            continue;
        const engine::ValueMap& map = row.asValueMap();
        auto id = map.find("shop_id");
        if (id != map.end())
            m_itemIds.push_back(id->second.asInt());
    }
}

int ItemLayer::itemIdAt(ssize_t idx) const
{
    // An index outside the loaded ids gives -1, which `useTapped` treats as nothing to use.
    if (idx < 0 || idx >= static_cast<ssize_t>(m_itemIds.size()))
        return -1;
    return m_itemIds[static_cast<size_t>(idx)];
}

engine::ValueMap ItemLayer::itemRow(int itemId) const
{
    ItemInfoDM* table = itemSettings()->getItemInfoDM();
    return table ? table->getItemInfo(itemId) : engine::ValueMap();
}

int ItemLayer::getItemStock(int itemId) const
{
    // With no stock store or no data, the stock reads as 0.
    if (!m_itemStock || !m_itemStock->getData())
        return 0;
    // Stock is kept as string objects under "ItemID_<id>". A missing key or a value of another
    // type also reads as 0.
    auto* value = dynamic_cast<engine::__String*>(
        m_itemStock->getData()->objectForKey(engine::StringUtils::format("ItemID_%d", itemId)));
    return value ? value->intValue() : 0;
}

void ItemLayer::setItemStock(int itemId, int count, SaveStep& step)
{
    if (!m_itemStock || !m_itemStock->getData())
        return;
    const std::string key = engine::StringUtils::format("ItemID_%d", itemId);
    // The count changes in memory at once. Registering the key with `step` lets whoever runs that
    // step save it.
    m_itemStock->getData()->setObject(engine::__String::createWithFormat("%d", count), key);
    step.addDictionary(m_itemStock.get(), {key});
}

bool ItemLayer::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    // While a message is up or the tutorial lock is on, the touch is still claimed, but the layer
    // stays open.
    if (MessageLayer::getInstance() || m_tutorialLock)
        return true;
    const engine::Vec2 at = engine::Director::getInstance()->convertToGL(touch->getLocationInView());
    // Only taps outside the panel's bounding box close it; taps inside go to the table and the
    // buttons.
    if (!m_itemArea->getBoundingBox().containsPoint(at))
        closeLater();
    return true;
}

void ItemLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void ItemLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void ItemLayer::onEnterTransitionDidFinish() {}

void ItemLayer::closeLater()
{
    // The close runs from the layer's action update as a `CallFunc`, not inside the touch callback
    // itself.
    runAction(engine::CallFunc::create(
        []
        {
            playSound("Sound_Cancel", 0.2f);
            if (AquariumScene* aquarium = AquariumScene::getInstance())
                aquarium->itemLayerClosed();
        }));
}

void ItemLayer::cancelTapped(engine::Ref*)
{
    playSound("Sound_Cancel", 0.2f);
    // Unlike `closeLater`, this closes at once, and it disables cancel so a second tap cannot
    // close again.
    m_cancelButton->setEnabled(false);
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->itemLayerClosed();
}

engine::Size ItemLayer::cellSizeForTable(engine::extension::TableView*)
{
    // Every cell is 74 points wide, as tall as the table view.
    return engine::Size(74.0f, m_itemArea->getContentSize().height * 0.95f);
}

ssize_t ItemLayer::numberOfCellsInTableView(engine::extension::TableView*)
{
    return static_cast<ssize_t>(m_itemIds.size());
}

engine::extension::TableViewCell* ItemLayer::makeCell()
{
    auto* cell = engine::extension::TableViewCell::create();
    engine::Sprite* background = makeSprite("bg_item.png");
    // Each part gets a tag, so `tableCellAtIndex` and `tableCellTouched` can find it in a reused
    // cell.
    background->setTag(kBackgroundTag);
    background->setPosition(engine::Vec2(40.0f, cellBackgroundY(m_itemArea->getContentSize().height)));
    cell->addChild(background);
    const engine::Size size = background->getContentSize();

    engine::Label* name = itemLabel("？？？？", 10);
    name->enableOutline(engine::Color4B::BLACK, 1);
    name->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    name->setPosition(engine::Vec2(size.width / 2.0f, size.height));
    name->setTag(kNameTag);
    background->addChild(name);

    engine::Label* count = itemLabel("x0", 14);
    count->enableOutline(engine::Color4B::BLACK, 1);
    // Astride the picture's foot, which is the clear strip under the drawn card.
    count->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    // Anchored at its base and placed half its own height below the background's foot.
    count->setPosition(engine::Vec2(size.width / 2.0f, -count->getContentSize().height / 2.0f));
    count->setTag(kCountTag);
    background->addChild(count);

    // The hand and ring exist only while the mazeru flag is false. `tableCellAtIndex` requires
    // both before touching either.
    if (!itemSettings()->getTutorialMazeruFlg())
    {
        engine::Sprite* hand = makeSprite("img_hand01");
        hand->setFlippedX(true);
        hand->setPosition(engine::Vec2(size.width, 0.0f));
        hand->setTag(kHandTag);
        hand->setVisible(false);
        background->addChild(hand, 2);
        engine::Sprite* ring = makeSprite("img_circle03");
        ring->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
        ring->setTag(kRingTag);
        ring->setVisible(false);
        background->addChild(ring, 1);
    }

    engine::Label* question = itemLabel("？", 30);
    question->setTextColor(engine::Color4B::BLACK);
    question->setOpacity(120);
    question->setPosition(engine::Vec2(size.width * 0.45f, size.height * 0.25f));
    question->setTag(kQuestionTag);
    background->addChild(question);

    // A placeholder icon, hidden until a row for the cell's id is found.
    engine::Sprite* icon = makeSprite("item_icon_100");
    icon->setScale(0.3f);
    icon->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    icon->setTag(kIconTag);
    icon->setVisible(false);
    background->addChild(icon);
    return cell;
}

engine::extension::TableViewCell* ItemLayer::tableCellAtIndex(engine::extension::TableView* table, ssize_t idx)
{
    engine::extension::TableViewCell* cell = table->dequeueCell();
    // The table recycles cells while scrolling. A reused cell still shows its last index, so it is
    // reset to placeholders, and its colour is set again from `m_selectedIndex`.
    const bool reused = cell != nullptr;
    if (!cell)
        cell = makeCell();
    auto* background = static_cast<engine::Sprite*>(cell->getChildByTag(kBackgroundTag));
    auto* name = static_cast<engine::Label*>(background->getChildByTag(kNameTag));
    auto* count = static_cast<engine::Label*>(background->getChildByTag(kCountTag));
    engine::Node* question = background->getChildByTag(kQuestionTag);
    auto* icon = static_cast<engine::Sprite*>(background->getChildByTag(kIconTag));
    if (reused)
    {
        background->setSpriteFrame("bg_item.png");
        name->setString("？？？？");
        count->setString("x 0");
        question->setVisible(true);
        icon->setVisible(false);
        const engine::Color4B colour = idx == m_selectedIndex ? engine::Color4B::YELLOW : engine::Color4B::WHITE;
        name->setTextColor(colour);
        count->setTextColor(colour);
    }

    const int itemId = itemIdAt(idx);
    const engine::ValueMap row = itemRow(itemId);
    // With no row for the id, the question mark and "？？？？" stay.
    if (!row.empty())
    {
        name->setString(itemText(row, "name"));
        icon->setSpriteFrame(engine::StringUtils::format("item_icon_%d", itemId));
        icon->setVisible(true);
        question->setVisible(false);
    }
    // Cell 0 always shows ∞ and never reads stock; `useTapped` also treats index 0 as the free
    // cell.
    count->setString(idx == 0 ? std::string("∞") : engine::StringUtils::format("x%d", getItemStock(itemId)));

    engine::Node* hand = background->getChildByTag(kHandTag);
    engine::Node* ring = background->getChildByTag(kRingTag);
    if (hand && ring)
    {
        // The hand points only at cell 0, only under the tutorial lock, and on a reused cell only
        // while the use-button hand is not showing. Stopping actions first keeps bobs from piling
        // up on a recycled hand.
        const bool point = idx == 0 && m_tutorialLock && (!reused || !m_hand || !m_hand->isVisible());
        hand->stopAllActions();
        hand->setVisible(point);
        ring->setVisible(point);
        if (point)
            bobHand(hand);
    }
    return cell;
}

void ItemLayer::bobHand(engine::Node* hand)
{
    // The path is six points around the hand's current position, alternating ±5 points, followed
    // over 5 s with tension 0 and repeated forever.
    const engine::Vec2 at = hand->getPosition();
    auto* path = engine::PointArray::create(6);
    for (float dy : {0.0f, -5.0f, 5.0f, -5.0f, 5.0f, -5.0f})
        path->addControlPoint(engine::Vec2(at.x, at.y + dy));
    hand->runAction(engine::RepeatForever::create(engine::CardinalSplineTo::create(5.0f, path, 0.0f)));
}

void ItemLayer::setUseEnabled(bool enabled)
{
    m_useButton->setEnabled(enabled);
    // A disabled button is shown at opacity 120 of 255.
    m_useButton->setOpacity(enabled ? 255 : 120);
}

void ItemLayer::showOutOfStock(int itemId)
{
    playSound("Sound_Tap", 0.2f);
    m_dimLayer->setVisible(true);
    m_table->setTouchEnabled(false);
    // Scrolling is frozen under the dim until `popupClosed` restores both.
    PopupHolder::openMessage(this, 1000 + itemId, 80);
}

void ItemLayer::tableCellTouched(engine::extension::TableView* table, engine::extension::TableViewCell* cell)
{
    playSound("Sound_Tap", 0.2f);
    const ssize_t idx = cell->getIdx();
    // Kept for `useTapped` and for recolouring recycled cells in `tableCellAtIndex`.
    m_selectedIndex = static_cast<int>(idx);
    const int itemId = itemIdAt(idx);
    const int stock = getItemStock(itemId);

    // A tutorial line stands where the strip would: the line says what to pick.
    if (!m_descriptionPanel->isVisible() && !(m_tutorialBubble && m_tutorialBubble->isVisible()))
    {
        m_descriptionIcon->setSpriteFrame(engine::StringUtils::format("item_icon_%d", itemId));
        m_descriptionPanel->setVisible(true);
        popIn(m_descriptionPanel, m_descriptionScale);
    }

    // Cell 0 is exempt. The out-of-stock popup opens only when the tutorial flag is set, but use
    // is disabled either way.
    if (stock < 1 && idx != 0)
    {
        if (itemSettings()->getTutorialFlg())
            showOutOfStock(itemId);
        setUseEnabled(false);
    }
    else if (!m_useButton->isEnabled())
    {
        setUseEnabled(true);
    }

    // Every visible cell is reset to unselected. The touched cell is turned yellow after this
    // loop, so the order matters.
    for (engine::extension::TableViewCell* shown : table->getCellsInUse())
    {
        auto* background = static_cast<engine::Sprite*>(shown->getChildByTag(kBackgroundTag));
        if (!background)
            continue;
        if (engine::Node* ring = background->getChildByTag(kRingTag))
            ring->setVisible(false);
        static_cast<engine::Label*>(background->getChildByTag(kNameTag))->setTextColor(engine::Color4B::WHITE);
        static_cast<engine::Label*>(background->getChildByTag(kCountTag))->setTextColor(engine::Color4B::WHITE);
        background->setSpriteFrame("bg_item.png");
        engine::Node* cellHand = background->getChildByTag(kHandTag);
        // This moves the tutorial hand from the cell to the use button. `m_hand` is visible
        // afterwards, so it happens for the first cell with a hand and never again.
        if (itemSettings()->getTutorialStep() > 0 && m_hand && !m_hand->isVisible() && cellHand)
        {
            cellHand->stopAllActions();
            cellHand->setVisible(false);
            // This position is in the use button's local space, since `m_hand` is its child.
            m_hand->setPosition(engine::Vec2(10.0f, 0.0f));
            m_hand->setScale(0.6f);
            m_hand->setVisible(true);
            m_hand->runAction(engine::Sequence::create(engine::ScaleTo::create(kItemPopStep, 0.9f),
                                                       engine::ScaleTo::create(kItemPopStep, 0.8f), nullptr));
            bobHand(m_hand);
            // A second ring marks the use button. Since the branch runs once, only one ring is
            // added.
            engine::Sprite* ring = makeSprite("img_circle04");
            const engine::Size useSize = m_useButton->getContentSize();
            ring->setPosition(engine::Vec2(useSize.width / 2.0f, useSize.height / 2.0f));
            m_useButton->addChild(ring, 5);
        }
    }

    // With no row, the description text and the highlight are left as they were.
    const engine::ValueMap row = itemRow(itemId);
    if (!row.empty())
    {
        m_descriptionIcon->setSpriteFrame(engine::StringUtils::format("item_icon_%d", itemId));
        m_descriptionLabel->setString(itemText(row, "description"));
        auto* background = static_cast<engine::Sprite*>(cell->getChildByTag(kBackgroundTag));
        static_cast<engine::Label*>(background->getChildByTag(kNameTag))->setTextColor(engine::Color4B::YELLOW);
        static_cast<engine::Label*>(background->getChildByTag(kCountTag))->setTextColor(engine::Color4B::YELLOW);
    }
}

void ItemLayer::useTapped()
{
    if (m_selectedIndex < 0)
        return;
    AquariumScene* aquarium = AquariumScene::getInstance();
    if (!aquarium)
        return;
    // The ids are reloaded before the saved index is used, so the index maps onto the current item
    // table.
    loadItemIds();
    const int itemId = itemIdAt(m_selectedIndex);
    if (itemId < 0)
        return;
    const int stock = getItemStock(itemId);
    const engine::ValueMap row = itemRow(itemId);
    const bool freeCell = m_selectedIndex == 0;
    engine::extension::TableViewCell* cell = m_table->cellAtIndex(m_selectedIndex);
    // Writes the new count into the cell now at the index. `cellAtIndex` gives null when that cell
    // is scrolled out of view, and then nothing is written.
    const auto showCount = [cell](int count)
    {
        engine::Node* background = cell ? cell->getChildByTag(kBackgroundTag) : nullptr;
        if (background)
            static_cast<engine::Label*>(background->getChildByTag(kCountTag))
                ->setString(engine::StringUtils::format("x%d", count));
    };

    const int creatures = static_cast<int>(aquarium->getTrevanidLayer()->getChildrenCount());
    // Ids below 200 add an egg; all others speed the tank up.
    if (itemId < 200)
    {
        // Nothing happens when the tank is full, or when a paid item has no stock.
        if (creatures >= aquarium->getMaxCnt() || (stock == 0 && !freeCell))
            return;
        playSound("Sound_Kona", 0.8f);
        // Outside the tutorial steps the stock is spent and the panel stays open. E.g. stock 3
        // leaves 2 and shows "x2", while stock 1 leaves 0 and disables use. During tutorial steps
        // the egg costs nothing and the panel closes.
        if (itemSettings()->getTutorialStep() < 1)
        {
            const int left = std::max(stock - 1, 0);
            // The tank's checkpoint writes the egg and the stock it costs as one step.
            aquarium->addTamago(itemId, [this, itemId, left](SaveStep& step) { setItemStock(itemId, left, step); });
            if (!freeCell)
            {
                showCount(left);
                if (stock == 1)
                    setUseEnabled(false);
            }
        }
        else
        {
            aquarium->addTamago(itemId);
            closeLater();
        }
        return;
    }

    playSound("Sound_Tap", 0.8f);
    // Speeding up needs at least one creature, a count different from `getLastCnt`, and stock; the
    // free cell is not exempt here.
    if (creatures == 0 || aquarium->getLastCnt() == creatures || stock == 0)
        return;
    auto time = row.find("time");
    const int left = std::max(stock - 1, 0);
    bool paid = false;
    // With no "time" in the row, 0 is passed.
    aquarium->speedUp(time == row.end() ? 0.0f : time->second.asFloat(),
                      [this, itemId, left, &paid](SaveStep& step)
                      {
                          setItemStock(itemId, left, step);
                          paid = true;
                      });
    // `paid` is set only if `speedUp` ran the callback before returning.
    if (!paid)
    {
        // No checkpoint during a tutorial step: the stock is written alone.
        SaveStep spend;
        setItemStock(itemId, left, spend);
        spend.run();
    }
    if (!freeCell)
        showCount(left);
}

void ItemLayer::popupClosed()
{
    m_dimLayer->setVisible(false);
    m_table->setTouchEnabled(true);
    // Undoes `showOutOfStock` and removes the popup by its tag.
    removeChildByTag(kPopupTag, true);
}

void ItemLayer::scrollViewDidScroll(engine::extension::ScrollView*)
{
    // Keeps the bar in step with the table's scroll offset.
    if (m_scrollBar)
        m_scrollBar->refresh();
}

void ItemLayer::scrollViewDidZoom(engine::extension::ScrollView*) {}

void ItemLayer::tableCellHighlight(engine::extension::TableView*, engine::extension::TableViewCell*) {}

void ItemLayer::tableCellUnhighlight(engine::extension::TableView*, engine::extension::TableViewCell*) {}
