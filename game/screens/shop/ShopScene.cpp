/*
 * Runs the shop screen: three tabs (items, aquariums and gold packs), each a scrolling list, plus
 * a confirmation panel that slides in from the right when a row is tapped. `setup` builds the item
 * and aquarium lists; `onEnter` measures the screen bands once and only then builds the scroll
 * views and the panel, because both are placed from `m_bands`. A buy is deferred past the touch,
 * checked again, and saved with the gold it cost through one `SaveStep`. The gold tab asks
 * `InAppManager` for store prices at most once per day, caches them in `KakakuValueDM`, and ends
 * in `onLoadKakaku`, which builds the list and unlocks the screen.
 */
#include "game/screens/shop/ShopScene.h"

#include "engine/core/Clock.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"

#include "game/data/AquariumDM.h"
#include "game/data/AquariumInfoDM.h"
#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"
#include "game/data/ItemStock.h"
#include "game/data/ItemStockInfoDM.h"
#include "game/data/Kakaku.h"
#include "game/data/KakakuValueDM.h"
#include "game/data/PaidGold.h"
#include "game/data/SaveStep.h"
#include "game/screens/FadeToVolumeOfBGM.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LabWidgets.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/NodeBox.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/aquarium/ItemLayer.h"
#include "game/screens/lab/LabScene.h"
#include "game/screens/purchase/InAppManager.h"
#include "game/screens/purchase/InappPurchase.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>

using engine::Vec2;

namespace
{

// Volume at which `playSE` plays every sound effect of the shop.
constexpr float kVolume = 0.2f;
/// Room kept between a text and what lies under it.
constexpr float kTextGap = 2.0f;
/// On the tablet's shorter design window the confirmation layer is drawn smaller and lower than on the phones; the
/// fits of `placeConfirmLayer` then keep its panel between the tabs and the footer's bar.
constexpr float kTabletConfirmScale = 0.86f;
// Applied as the layer's starting y offset in `placeConfirmLayer`; the fits that follow may move
// the layer further.
constexpr float kTabletConfirmDrop = 20.0f;
// Grey tint used for disabled buy buttons, pressed row sprites and rows of aquariums already
// bought.
const engine::Color3B kShopGrey(166, 166, 166);
// Characters the store's price texts bring ("￥120", "1,09 €" with a no-break
// space), so the game's face keeps their glyphs.
[[maybe_unused]] const char* const kPriceCharacters = "\u00a5\uffe5\u20ac\u00a0";
// Some locales put a narrow no-break space between number and sign; the
// game's face has none, so it shows as a no-break space.
// (Spelled as bytes: it is no text of the game's own.)
const char kNarrowNoBreakSpace[] = {char(0xe2), char(0x80), char(0xaf), 0};
// Replacement that `displayPrice` writes in place of each `kNarrowNoBreakSpace`.
const char* const kNoBreakSpace = "\u00a0";

// Every shop sound goes through here, non-looping and at `kVolume`.
void playSE(const char* name)
{
    GSUtilSound::getInstance()->playSE(name, false, kVolume);
}

// Falls back to an empty sprite when the frame is missing, so callers can position and parent the
// result without a null check.
engine::Sprite* frameSprite(const std::string& frame)
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : engine::Sprite::create();
}

// Text with a 1-point black outline; an empty label stands in if the outlined one cannot be made,
// so the result is never null.
engine::Label* shopLabel(const std::string& text, float size)
{
    engine::Label* made = LabWidgets::outlinedLabel(text, size, engine::Color4B::BLACK, 1);
    return made ? made : engine::Label::create();
}

// The fallback button is built from two empty sprites but keeps `callback`, so taps still reach
// the shop.
engine::MenuItemSprite* shopButton(const std::string& frame, const engine::MenuItem::Callback& callback)
{
    engine::MenuItemSprite* made = LabWidgets::frameButton(frame, callback);
    return made ? made : engine::MenuItemSprite::create(engine::Sprite::create(), engine::Sprite::create(), callback);
}

// Disabled means a grey tint and opacity 120; enabled restores white and 255. A null item, as from
// a failed cast, is ignored.
void setButtonLook(engine::MenuItemSprite* item, bool enabled)
{
    if (!item)
        return;
    item->setEnabled(enabled);
    item->setColor(enabled ? engine::Color3B::WHITE : kShopGrey);
    item->setOpacity(enabled ? 255 : 120);
}

/// Rows stand this many row heights apart, the first 25 points under the list's top.
constexpr float kRowStep = 1.2f;

/// From a row step's start to the middle of the gap above the next row.
float rowGap(float rowHeight)
{
    // Rows stand 0.2 row heights apart, so half that gap is taken from the 25-point top margin.
    // Example: row height 50 gives 25 - 0.5 * 0.2 * 50 = 20.
    return 25.0f - 0.5f * (kRowStep - 1.0f) * rowHeight;
}

/// A list of `rows` rows: whole row steps and twice the gap, so its end stops in a gap too.
float listHeight(int rows, float rowHeight)
{
    // Example: 3 rows of height 50 give 3 * 1.2 * 50 + 2 * 20 = 220. Zero rows count as one, so an
    // empty list still has a height.
    return static_cast<float>(std::max(rows, 1)) * kRowStep * rowHeight + 2.0f * rowGap(rowHeight);
}

// A missing key gives an empty string rather than an error; any other value is converted with
// `asString`.
std::string shopText(const engine::ValueMap& row, const char* key)
{
    auto found = row.find(key);
    return found == row.end() ? std::string() : found->second.asString();
}

MenuComponent* footer(const engine::Node* layer)
{
    // Null when the layer has no component of that name, or when the component is not a
    // `MenuComponent`.
    return dynamic_cast<MenuComponent*>(layer->getComponent("MenuComponent"));
}

std::string packIcon(int pack)
{
    // Example: pack 0 gives the frame name "shop_icon400".
    return engine::StringUtils::format("shop_icon40%d", pack);
}

/// Top edge of `button` in the confirmation panel (its menu is a child of the panel).
float topInPanel(const engine::Node* button)
{
    // The button's y is relative to its menu, so the menu's y is added. Half the content height is
    // added on the assumption that the position marks the button's centre.
    return button->getParent()->getPositionY() + button->getPositionY() + 0.5f * button->getContentSize().height;
}

/// `label` at `y`, or higher when that would not leave it wholly above `floor` (the rule's heights scale with the
/// label's own height, which on some screens is too small to clear what lies under it).
void placeAbove(engine::Label* label, float y, float floor)
{
    // The label's height and centre are passed as a span, and only the centre of the result is
    // used, so the label is moved but never resized.
    label->setPositionY(LayoutFit::keepAbove({label->getContentSize().height, y}, floor, kTextGap).centre);
}

int packGold(int pack)
{
    // Pack `pack` is the product at that index of `PaidGold::consumableIds()`; an index outside
    // that list yields 0 gold.
    const std::vector<std::string> ids = PaidGold::consumableIds();
    return pack >= 0 && pack < static_cast<int>(ids.size()) ? PaidGold::goldFor(ids[pack]) : 0;
}

} // namespace

engine::Scene* ShopScene::createScene()
{
    // The scene is returned even when the layer cannot be made; in that case it is empty.
    engine::Scene* scene = engine::Scene::create();
    ShopScene* layer = ShopScene::create();
    if (layer)
    {
        // Marks this shop as the live one before it joins the scene, so `getInstance` finds it.
        layer->makeLive();
        scene->addChild(layer);
    }
    return scene;
}

ShopScene* ShopScene::create()
{
    // `init` runs only when the allocation succeeded; `finishCreate` gets both the object and the
    // success flag.
    auto* layer = new (std::nothrow) ShopScene();
    return engine::finishCreate(layer, layer && layer->init());
}

ShopScene::~ShopScene()
{
    // A store answer after the player left must reach no freed shop; the
    // purchase waits for the next visit.
    InappPurchase::forgetDelegate(this);
    // Clears the level-up popup's link to this shop so that it never calls back into freed memory.
    AquariumLevelupLayer::setLiveShop(nullptr);
    engine::logDebug("ShopScene_releae");
}

bool ShopScene::init()
{
    if (!engine::Layer::init())
        return false;
    setName("ShopScene");
    auto* keys = engine::EventListenerKeyboard::create();
    // The lambda captures `this`; the listener is tied to this node through scene-graph priority,
    // so it goes away with the shop.
    keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event* event)
    { onKeyReleased(key, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    // The whole UI is built before the screen name is reported.
    setup();
    GSUtil::getInstance()->sendScreenName("商店画面");
    return true;
}

// Turns a store price text into one the game's font can draw by replacing each narrow no-break
// space with a plain no-break space.
std::string ShopScene::displayPrice(const std::string& storeText)
{
    std::string shown = storeText;
    const std::string narrow = kNarrowNoBreakSpace;
    // Each search restarts at the replaced position. The replacement is not the narrow sequence,
    // so the loop moves forward and ends.
    for (size_t at = shown.find(narrow); at != std::string::npos; at = shown.find(narrow, at))
        shown.replace(at, narrow.size(), kNoBreakSpace);
    return shown;
}

// `formatNumber` writes into a zeroed buffer of `GSUtil::kFormatNumberBytes`; the shown text is
// those digits followed by "G".
std::string ShopScene::goldText(int gold)
{
    char digits[GSUtil::kFormatNumberBytes] = {};
    GSUtil::formatNumber(gold, digits);
    return engine::StringUtils::format("%sG", digits);
}

bool ShopScene::readPrice(const engine::ValueMap& row, int& price)
{
    // `price` is 0 on every failure path, so callers may show it without checking.
    price = 0;
    auto found = row.find("money");
    if (found == row.end())
        return true;
    const engine::Value& value = found->second;
    double number = -1.0;
    switch (value.getType())
    {
    case engine::Value::Type::INTEGER:
    case engine::Value::Type::BYTE:
        number = value.asInt();
        break;
    case engine::Value::Type::FLOAT:
    case engine::Value::Type::DOUBLE:
        number = value.asDouble();
        break;
    case engine::Value::Type::STRING:
    {
        const std::string digits = value.asString();
        if (digits.empty() || digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        number = std::atoi(digits.c_str());
        break;
    }
    default:
        return false;
    }
    // Written as a negation so that NaN, which fails both comparisons, is rejected as well.
    if (!(number >= 0.0 && number <= kMaxMoney) || std::floor(number) != number)
        return false;
    price = static_cast<int>(number);
    return true;
}

// Reads records separated by '@', each "text$price", in order. Example: "A$1.99@B$4.99" gives
// ("A", 1.99) and ("B", 4.99). A record is skipped with a warning unless the whole price field
// parses as a finite number without a range error; fields after the second are ignored.
std::vector<std::pair<std::string, float>> ShopScene::parsePriceList(const std::string& text)
{
    std::vector<std::pair<std::string, float>> records;
    // Prices are written with a dot whatever the player's locale.
    locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    // The `split` results are released with `freeSplit` at both levels once the loop is done.
    char** parts = GSUtil::split(text.c_str(), "@");
    for (int i = 0; parts && parts[i]; ++i)
    {
        char** fields = GSUtil::split(parts[i], "$");
        const char* priceText = fields && fields[0] ? fields[0] : nullptr;
        // `fields[1]` is read only when `fields[0]` exists, so a record without a '$' is never
        // read past its end.
        const char* number = priceText && fields[1] ? fields[1] : nullptr;
        double price = 0.0;
        bool good = false;
        // If the C locale could not be made, every record fails and the list comes back empty.
        if (number && cLocale)
        {
            // `uselocale` changes only this thread's locale, and the previous one is restored
            // right after `strtod`.
            locale_t previous = uselocale(cLocale);
            char* end = nullptr;
            errno = 0;
            price = std::strtod(number, &end);
            uselocale(previous);
            good = end != number && *end == '\0' && errno == 0 && std::isfinite(price);
        }
        if (good)
            records.emplace_back(priceText, static_cast<float>(price));
        else
            engine::logWarning("ShopScene: price record '%s' is not \"text$price\"; skipped", parts[i]);
        GSUtil::freeSplit(fields);
    }
    GSUtil::freeSplit(parts);
    if (cLocale)
        freelocale(cLocale);
    return records;
}

// Returns the local day as an integer year*10000 + month*100 + day, so a later day always compares
// greater. If the clock or the conversion fails, a fixed early day is returned; it is not later
// than any stored day, so `goldTabTapped` uses the cached prices.
int ShopScene::today()
{
    timeval now{};
    std::tm local{};
    if (!engine::Clock::now(&now))
        return 19700101;
    const time_t seconds = now.tv_sec;
    if (!localtime_r(&seconds, &local))
        return 19700101;
    return std::atoi(
        engine::StringUtils::format("%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).c_str());
}

// Builds everything that does not depend on the footer: background, title, gold header, tabs, the
// item and aquarium lists, and the loading layer. Scroll views and the confirmation panel wait for
// `onEnter`.
void ShopScene::setup()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    engine::Sprite* background = engine::Sprite::create("GameShop.png");
    if (!background)
        background = engine::Sprite::create();
    background->setAnchorPoint(Vec2(0.5f, 1.0f));
    background->setPosition(Vec2(win.width / 2.0f, win.height));
    addChild(background, -100);
    // A dimming layer over the background image, at the same z-order of -100.
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 120), win.width, win.height), -100);

    m_title = frameSprite("ttl_shop.png");
    m_title->setAnchorPoint(Vec2(0.0f, 0.5f));
    m_title->setPosition(Vec2(10.0f, win.height - m_title->getContentSize().height + 5.0f));
    addChild(m_title, 0);

    m_goldHeader = frameSprite("bg_head_gold.png");
    const engine::Size headerSize = m_goldHeader->getContentSize();
    // The gold header sits at the right edge, level with the title, at z 100 so nothing covers the
    // gold total.
    m_goldHeader->setPosition(Vec2(win.width - headerSize.width / 2.0f, m_title->getPositionY() - 2.0f));
    addChild(m_goldHeader, 100);

    m_aquariumInfoDM.reset(AquariumInfoDM::create());
    m_aquariumDM.reset(AquariumDM::create());
    m_kakakuValueDM.reset(KakakuValueDM::create());

    // Dims the shop behind the aquarium level-up popup. It is hidden until `buyAquarium` raises it
    // to z 69.
    m_popupBgLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120), win.width, win.height);
    m_popupBgLayer->setVisible(false);
    addChild(m_popupBgLayer, 9);

    // `m_money` is the gold that the label and the buy checks use; it starts as the saved total.
    m_money = GameSettings::getInstance()->getMoney();
    m_moneyLabel = shopLabel(goldText(m_money), 12);
    m_moneyLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    m_moneyLabel->setPosition(Vec2(headerSize.width - 5.0f, headerSize.height * 0.4f));
    m_goldHeader->addChild(m_moneyLabel);

    struct Tab
    {
        const char* off;
        const char* on;
        void (ShopScene::*callback)(engine::Ref*);
    };
    // Each tab keeps its handler as a member-function pointer, called through the lambda below.
    const Tab tabs[] = {{"tb_item_off.png", "tb_item_on.png", &ShopScene::itemTabTapped},
                        {"tb_aqua_off.png", "tb_aqua_on.png", &ShopScene::aquariumTabTapped},
                        {"tb_gold_off.png", "tb_gold_on.png", &ShopScene::goldTabTapped}};
    m_tabMenu = engine::Menu::create();
    for (const Tab& tab : tabs)
    {
        auto* off = engine::MenuItemSprite::create(frameSprite(tab.off), frameSprite(tab.off));
        auto* on = engine::MenuItemSprite::create(frameSprite(tab.on), frameSprite(tab.on));
        auto callback = tab.callback;
        auto* toggle = engine::MenuItemToggle::createWithCallback(
            [this, callback](engine::Ref* sender) { (this->*callback)(sender); }, off, on, nullptr);
        // The item tab starts selected, matching the aquarium view hidden in `buildScrollViews`.
        toggle->setSelectedIndex(tab.callback == &ShopScene::itemTabTapped ? 1 : 0);
        m_tabMenu->addChild(toggle);
    }
    m_tabMenu->alignItemsHorizontallyWithPadding(0.0f);
    m_tabMenu->setPosition(Vec2(win.width / 2.0f, m_title->getPositionY() - m_title->getContentSize().height * 1.5f));
    addChild(m_tabMenu, 0);

    // Every list uses the height of the row frame as its row height.
    const float rowHeight = frameSprite("frame_itm.png")->getContentSize().height;
    buildAquariumList(rowHeight);
    int tab = 4;
    addComponent(MenuComponent::create(&tab));
    buildItemList(rowHeight);

    m_loadingLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120), win.width, win.height);
    m_loadingLayer->setVisible(false);
    // At z 10 it covers the popup background (z 9) and everything else while the screen is locked.
    addChild(m_loadingLayer, 10);
    engine::Label* loading = shopLabel("处理中…", 14);
    loading->setOpacity(120);
    loading->setPosition(Vec2(win.width / 2.0f, win.height / 2.0f));
    // The text pulses between opacity 255 and 127, one second each way.
    loading->runAction(engine::Repeat::create(
        engine::Sequence::create(engine::FadeTo::create(1.0f, 255), engine::FadeTo::create(1.0f, 127), nullptr),
        4294967295u));
    m_loadingLayer->addChild(loading);
}

// Makes a tappable list row whose tag is the item's shop id or the aquarium's number;
// `listItemTapped` later copies that tag into `m_selectId`. Its name, description and price labels
// carry `kNameTag`, `kDescriptionTag` and `kTextTag` so they can be found again.
engine::MenuItemSprite* ShopScene::listRow(const engine::ValueMap& row, const std::string& icon, int tag)
{
    engine::Sprite* normal = frameSprite("frame_itm.png");
    engine::Sprite* pressed = frameSprite("frame_itm.png");
    pressed->setColor(kShopGrey);
    auto* item =
        engine::MenuItemSprite::create(normal, pressed, [this](engine::Ref* sender) { listItemTapped(sender); });
    item->setTag(tag);
    const engine::Size size = normal->getContentSize();

    engine::Sprite* iconSprite = frameSprite(icon);
    const float iconWidth = iconSprite->getContentSize().width;
    iconSprite->setPosition(Vec2(iconWidth * 0.7f, size.height * 0.5f));
    item->addChild(iconSprite);
    const float textX = iconSprite->getPositionX() + iconWidth * 0.6f;

    engine::Label* name = shopLabel(shopText(row, "name"), 16);
    name->setAnchorPoint(Vec2(0.0f, 0.5f));
    name->setPosition(Vec2(textX, size.height * 0.55f));
    item->addChild(name, 0, kNameTag);

    engine::Label* description =
        LabWidgets::outlinedLabel(shopText(row, "description"), 11, engine::Color4B(255, 255, 255, 255), 1);
    if (!description)
        description = engine::Label::create();
    description->setTextColor(engine::Color4B(0, 77, 177, 255));
    description->setAnchorPoint(Vec2(0.0f, 0.5f));
    description->setPosition(Vec2(textX, size.height * 0.25f));
    item->addChild(description, 0, kDescriptionTag);

    int price = 0;
    const bool sold = readPrice(row, price);
    // An unreadable price leaves the label empty; a row with no "money" key shows the gold text
    // for 0.
    engine::Label* priceLabel = shopLabel(sold ? goldText(price) : "", 14);
    priceLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    priceLabel->setPosition(Vec2(size.width - 10.0f, name->getPositionY()));
    item->addChild(priceLabel, 0, kTextTag);
    return item;
}

// Makes one row per aquarium 1 to 3, tagged with that number. A bought aquarium's row loses its
// description, its price and its callback, so it cannot be tapped.
void ShopScene::buildAquariumList(float rowHeight)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_aquariumListLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, listHeight(3, rowHeight));
    const engine::Size list = m_aquariumListLayer->getContentSize();
    engine::Vector<engine::MenuItem*> rows;
    for (int n = 1; n <= 3; ++n)
    {
        const engine::ValueMap info = m_aquariumInfoDM ? m_aquariumInfoDM->getAquariumInfo(n) : engine::ValueMap();
        engine::MenuItemSprite* row = listRow(info, engine::StringUtils::format("shop_icon30%d", n), n);
        if (auto* name = dynamic_cast<engine::Label*>(row->getChildByTag(kNameTag)))
            name->setColor(engine::Color3B(255, 255, 0));
        if (isAquariumBought(n))
        {
            row->removeChildByTag(kDescriptionTag, true);
            row->removeChildByTag(kTextTag, true);
            row->setColor(kShopGrey);
            row->setCallback(nullptr);
        }
        // Row n's centre is 25 points below the list's top, plus half a row, plus (n-1) row steps.
        // Example: row height 50 and list height 220 give centres at 170, 110 and 50.
        row->setPosition(Vec2(list.width / 2.0f, list.height - 25.0f - rowHeight / 2.0f - (n - 1) * rowHeight * 1.2f));
        rows.pushBack(row);
    }
    // The menu is not added to this layer here; `makeScrollView` wraps it together with the list.
    m_aquariumMenu = ScrollMenu::createWithArray(rows);
    m_aquariumMenu->setPosition(getPosition());
    m_aquariumMenu->setContentSize(getContentSize());
}

// Lists the entries of the item table's "arr" whose integer "shop_id" lies in 101 to 299, in table
// order. Entries that are not maps, are empty, or carry a non-integer id are skipped.
void ShopScene::buildItemList(float rowHeight)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    ItemInfoDM* items = GameSettings::getInstance()->getItemInfoDM();
    std::vector<int> shopIds;
    if (items)
    {
        const engine::ValueMap table = items->getItemList();
        auto arr = table.find("arr");
        if (arr != table.end() && arr->second.getType() == engine::Value::Type::VECTOR)
        {
            for (const engine::Value& each : arr->second.asValueVector())
            {
                if (each.getType() != engine::Value::Type::MAP || each.asValueMap().empty())
                    continue;
                const engine::ValueMap& row = each.asValueMap();
                auto id = row.find("shop_id");
                if (id == row.end() || id->second.getType() != engine::Value::Type::INTEGER)
                    continue;
                const int shopId = id->second.asInt();
                if (shopId >= 101 && shopId <= 299)
                    shopIds.push_back(shopId);
            }
        }
    }
    m_itemListLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width,
                                                 listHeight(static_cast<int>(shopIds.size()), rowHeight));
    const engine::Size list = m_itemListLayer->getContentSize();
    engine::Vector<engine::MenuItem*> rows;
    for (size_t i = 0; i < shopIds.size(); ++i)
    {
        // This runs only when `shopIds` is non-empty, which needs `items`, so `items` is not null
        // here.
        const engine::ValueMap info = items->getItemInfo(shopIds[i]);
        engine::MenuItemSprite* row = listRow(info, engine::StringUtils::format("shop_icon%d", shopIds[i]), shopIds[i]);
        if (auto* name = dynamic_cast<engine::Label*>(row->getChildByTag(kNameTag)))
            name->setTextColor(engine::Color4B(255, 255, 0, 255));
        row->setPosition(
            Vec2(list.width / 2.0f, list.height - 25.0f - rowHeight / 2.0f - static_cast<float>(i) * rowHeight * 1.2f));
        rows.pushBack(row);
    }
    m_itemMenu = ScrollMenu::createWithArray(rows);
    m_itemMenu->setPosition(getPosition());
    m_itemMenu->setContentSize(getContentSize());
}

// Grows the list by `grow` points and moves every child of both the list and its menu by `rise`,
// so rows and menu items stay aligned. Negative values shrink the list or lower the rows.
void ShopScene::moveContent(ScrollMenu* menu, engine::LayerColor* list, float grow, float rise)
{
    list->setContentSize(engine::Size(list->getContentSize().width, list->getContentSize().height + grow));
    for (engine::Node* parent : {static_cast<engine::Node*>(list), static_cast<engine::Node*>(menu)})
    {
        for (engine::Node* child : parent->getChildren())
            child->setPositionY(child->getPositionY() + rise);
    }
}

// Example: row height 50, so the gap is 20; tabs half 15 high, so lift is 15. The list shrinks by
// 30 and its rows drop by 15, which leaves a top margin of 10. The gap becomes 5 and the pitch 60.
// With 400 points from top to footer, steps = floor(395 / 60) = 6, so the window is 6 * 60 + 5 =
// 365 tall.
ScrollViewEx* ShopScene::makeScrollView(ScrollMenu* menu, engine::LayerColor* list, float rowHeight)
{
    ScrollViewEx* view = ScrollViewEx::create(menu);
    if (!view)
        return nullptr;
    // The list's window runs from the tabs' foot, so that no scrolled row shows between them, down to the footer's
    // top edge, so that its last row can be scrolled into sight. At rest its rows stand as if the window began at
    // the tabs' middle: the list's top margin shrinks by the lift. The window is whole row steps plus the gap above
    // a row tall, so at either end of its scroll the rows stop in a gap, none cut in two.
    float tabsHalf = 0.0f;
    for (engine::Node* tab : m_tabMenu->getChildren())
        tabsHalf = std::max(tabsHalf, 0.5f * tab->getContentSize().height * tab->getScaleY());
    // Lift is clamped between 0 and the row gap, so the top margin never becomes negative.
    const float lift = std::max(0.0f, std::min(tabsHalf, rowGap(rowHeight)));
    const float top = m_tabMenu->getPositionY() - lift;
    moveContent(menu, list, -2.0f * lift, -lift);
    const float bottom = m_bands.footerTop;
    const float pitch = kRowStep * rowHeight;
    const float gap = rowGap(rowHeight) - lift;
    // At least one row step, even when the room between the tabs and the footer is smaller than
    // that.
    const float steps = std::max(1.0f, std::floor((top - bottom - gap) / pitch));
    const float height = steps * pitch + gap;
    // A list shorter than its window is stretched to it: its rows stay at its top.
    const float shorter = height - list->getContentSize().height;
    if (shorter > 0.0f)
        moveContent(menu, list, shorter, shorter);
    view->setAnchorPoint(Vec2(0.0f, 1.0f));
    view->setPosition(Vec2(0.0f, top));
    view->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    view->setBounceEnabled(true);
    // Set after any stretching, so the scroll range matches the list's final height.
    view->setInnerContainerSize(list->getContentSize());
    view->addChild(list);
    view->setScrollBarEnabled(false);
    view->setContentSize(engine::Size(list->getContentSize().width, height));
    addChild(view, -1);
    view->jumpToTop();
    return view;
}

// Needs `m_bands`, so it runs only from `onEnter` after the bands are measured. The gold view is
// built later, by `buildGoldList`.
void ShopScene::buildScrollViews()
{
    const float rowHeight = frameSprite("frame_itm.png")->getContentSize().height;
    m_aquariumScrollView = makeScrollView(m_aquariumMenu, m_aquariumListLayer, rowHeight);
    if (m_aquariumScrollView)
        m_aquariumScrollView->setVisible(false);
    m_itemScrollView = makeScrollView(m_itemMenu, m_itemListLayer, rowHeight);
}

engine::MenuItemSprite* ShopScene::getItemBuyButton() const
{
    engine::Node* menu = m_confirmPanel ? m_confirmPanel->getChildByTag(kItemMenuTag) : nullptr;
    // Index 1 because `buildConfirmPanel` adds the close button to this menu first.
    return menu && menu->getChildrenCount() > 1 ? dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().at(1))
                                                : nullptr;
}

engine::MenuItemSprite* ShopScene::getAquariumBuyButton() const
{
    engine::Node* menu = m_confirmPanel ? m_confirmPanel->getChildByTag(kAquariumMenuTag) : nullptr;
    // Index 0: the buy button comes before the stop button in this menu.
    return menu && menu->getChildrenCount() > 0 ? dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().at(0))
                                                : nullptr;
}

// Builds the slide-in confirmation panel with placeholder texts, which `showConfirm` overwrites
// for each selection. Its item menu holds close and buy; its aquarium menu holds buy and stop.
void ShopScene::buildConfirmPanel()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_confirmPanel = engine::Sprite::create("pop_bg_sho.png");
    if (!m_confirmPanel)
        m_confirmPanel = engine::Sprite::create();
    m_confirmPanel->setAnchorPoint(Vec2(0.5f, 0.0f));
    // A tenth of the bar's height above it.
    const float barHeight = m_bands.footerTop - m_bands.bannerTop;
    // Example: banner top 10 and footer top 60 give a bar 50 high, so the panel's foot stands at
    // 10 + 55 = 65, 5 points above the bar.
    m_confirmPanel->setPosition(Vec2(win.width / 2.0f, barHeight * 1.1f + m_bands.bannerTop));
    const engine::Size panel = m_confirmPanel->getContentSize();

    engine::Label* name = shopLabel("水箱DX", 24);
    name->setTextColor(engine::Color4B(255, 255, 0, 255));
    name->setAnchorPoint(Vec2(0.0f, 0.5f));
    name->setPosition(Vec2(10.0f, panel.height - name->getContentSize().height * 0.65f));
    m_confirmPanel->addChild(name, 0, kNameTag);

    engine::Label* description = shopLabel("能养很多哦。", 10);
    description->setTextColor(engine::Color4B(255, 255, 0, 255));
    // Hung from the name's foot, so a description of several lines grows downwards, never onto the name.
    description->setAnchorPoint(Vec2(0.0f, 1.0f));
    description->setPosition(Vec2(10.0f, name->getPositionY() - 0.5f * name->getContentSize().height - 2.0f));
    m_confirmPanel->addChild(description, 1, kDescriptionTag);

    engine::Sprite* icon = frameSprite("Aquarium100.png");
    icon->setScale(0.9f);
    icon->setPosition(Vec2(panel.width / 2.0f, panel.height * 0.65f * 0.9f));
    m_confirmPanel->addChild(icon, 0, kIconTag);

    engine::Menu* itemMenu = engine::Menu::create();
    itemMenu->setPosition(getPosition());
    itemMenu->setContentSize(getContentSize());
    engine::MenuItemSprite* close = shopButton("btn_close.png", [this](engine::Ref*) { closeConfirm(); });
    close->setPosition(
        Vec2(panel.width - close->getContentSize().width * 0.3f, panel.height - close->getContentSize().height * 0.4f));
    itemMenu->addChild(close);
    engine::MenuItemSprite* itemBuy = shopButton("btn_buy.png", [this](engine::Ref* sender) { buyTapped(sender); });
    itemBuy->setPosition(Vec2(panel.width / 2.0f, itemBuy->getContentSize().height * 0.7f));
    itemMenu->addChild(itemBuy);
    m_confirmPanel->addChild(itemMenu, 0, kItemMenuTag);

    engine::MenuItemSprite* aquariumBuy = shopButton("btn_buy.png", [this](engine::Ref* sender) { buyTapped(sender); });
    engine::MenuItemSprite* stop = shopButton("btn_stop.png", [this](engine::Ref*) { closeConfirm(); });
    engine::Menu* aquariumMenu = engine::Menu::create(aquariumBuy, stop, nullptr);
    aquariumMenu->alignItemsHorizontallyWithPadding(5.0f);
    aquariumMenu->setPosition(Vec2(panel.width / 2.0f, aquariumBuy->getContentSize().height * 0.7f));
    m_confirmPanel->addChild(aquariumMenu, 0, kAquariumMenuTag);

    engine::Label* confirm = shopLabel("将以2000G购买加速药Z。请问您确定吗？", 10);
    confirm->setMaxLineWidth(panel.width * 0.7f);
    confirm->setLineBreakWithoutSpace(true);
    confirm->setLineHeight(30.0f);
    confirm->setPosition(
        Vec2(panel.width / 2.0f, aquariumMenu->getPositionY() + confirm->getContentSize().height * 1.2f));
    m_confirmPanel->addChild(confirm, 0, kTextTag);

    engine::Label* stock = shopLabel("持有数 99/99个", 14);
    stock->setTextColor(engine::Color4B(0, 255, 0, 255));
    // The stock line sits above the confirmation text, spaced by the description's height.
    stock->setPosition(Vec2(panel.width / 2.0f, confirm->getPositionY() + description->getContentSize().height * 1.1f));
    m_confirmPanel->addChild(stock, 0, kStockTag);

    m_confirmLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, win.height);
    m_confirmLayer->addChild(m_confirmPanel);
    // The layer waits one window width to the right; `showConfirm` slides it in by that same
    // distance.
    m_confirmLayer->setPosition(Vec2(win.width, 0.0f));
    addChild(m_confirmLayer, 0);
    placeConfirmLayer();
}

// On tablets only, scales and places the confirmation layer. Scale and y are reset first, because
// the scale below is multiplied and `closeConfirm` calls this again each time; without the reset
// the scale would shrink on every call.
void ShopScene::placeConfirmLayer()
{
    if (!GameSettings::getInstance()->getPadFlg())
        return;
    m_confirmLayer->setScale(kTabletConfirmScale);
    m_confirmLayer->setPositionY(-kTabletConfirmDrop);
    // The panel, from its foot to its close button's top, lies between the footer's bar and the tabs, touching
    // them at most: it hangs from the tabs where it reaches them, and where it then reaches the bar it shrinks
    // to the room between them and stands on the bar.
    engine::Node* menu = m_confirmPanel->getChildByTag(kItemMenuTag);
    engine::Node* close = menu && menu->getChildrenCount() > 0 ? menu->getChildren().at(0) : nullptr;
    if (!close)
        return;
    // Both spans are measured in world space, so the layer's scale and position are already
    // included.
    const auto closeTop = [close] { return close->convertToWorldSpace(Vec2(0.0f, close->getContentSize().height)).y; };
    const auto panelFoot = [this] { return m_confirmPanel->convertToWorldSpace(Vec2::ZERO).y; };
    const auto span = [&]
    {
        const float foot = panelFoot();
        const float size = closeTop() - foot;
        return LayoutFit::Span{size, foot + 0.5f * size};
    };
    LayoutFit::Span panel = span();
    const LayoutFit::Result hung = LayoutFit::keepUnder(panel, m_bands.top(), 0.0f);
    // Moves the layer by however far `keepUnder` moved the panel's centre to keep it below the
    // tabs.
    m_confirmLayer->setPositionY(m_confirmLayer->getPositionY() + (hung.centre - panel.centre));
    panel = span();
    // Stops here when the panel, after hanging from the tabs, already clears the footer's bar.
    if (!LayoutFit::keepAbove(panel, m_bands.footerTop, 0.0f).moved)
        return;
    const LayoutFit::Result fitted = LayoutFit::standOn(panel, m_bands.footerTop, m_bands.top(), 1.0f, 0.0f);
    m_confirmLayer->setScale(m_confirmLayer->getScale() * fitted.scale);
    m_confirmLayer->setPositionY(m_confirmLayer->getPositionY() +
                                 (fitted.centre - 0.5f * fitted.scale * panel.size - panelFoot()));
}

// Runs on every entry; building happens only on the first one, guarded by `m_setupFlg`.
void ShopScene::onEnter()
{
    engine::Node::onEnter();
    // The shop hears purchases from its entry on, so one a kill or an early
    // exit left unfinished is credited now.
    InAppManager::setDelegate(this);
    AquariumLevelupLayer::setLiveShop(this);
    if (m_setupFlg)
        return;
    m_setupFlg = true;
    // The footer is built by now.
    float topRowBottom = ScreenBands::lowestBottom({m_title, m_goldHeader});
    for (const engine::Node* tab : m_tabMenu->getChildren())
        topRowBottom = std::min(topRowBottom, NodeBox::world(tab).getMinY());
    // Must come before the scroll views and the panel, which are both placed from `m_bands`.
    m_bands = MenuComponent::measureBands(this, topRowBottom);
    buildScrollViews();
    buildConfirmPanel();
    // Gold held over from an earlier purchase is counted up into the label now.
    if (PaidGold::payInHeld() > 0)
        showSavedMoney();
    // Runs last because it may open the confirmation panel built just above.
    preselect();
}

// Opens the confirmation for whatever the current message names. From an item layer the id is the
// message type modulo 1000 (1105 gives 105) and must be a listed item. From the lab it is modulo
// 900 (902 gives 2) and must be 1 to 3. In every other case the shop stays as it is.
void ShopScene::preselect()
{
    MessageLayer* message = MessageLayer::getInstance();
    if (!message)
        return;
    const engine::Vector<engine::Node*>& toggles = m_tabMenu->getChildren();
    int id = -1;
    if (ItemLayer::getInstance())
    {
        itemTabTapped(toggles.at(0));
        id = message->getMsgType() % 1000;
        const engine::ValueMap row = GameSettings::getInstance()->getItemInfoDM()
                                         ? GameSettings::getInstance()->getItemInfoDM()->getItemInfo(id)
                                         : engine::ValueMap();
        if (row.empty() || !m_itemMenu->getChildByTag(id))
        {
            engine::logWarning("ShopScene: message %d names no item of the shop", message->getMsgType());
            return;
        }
    }
    else if (LabScene::getInstance())
    {
        aquariumTabTapped(toggles.at(1));
        id = message->getMsgType() % 900;
        if (id < 1 || id > 3)
        {
            engine::logWarning("ShopScene: message %d names no aquarium of the shop", message->getMsgType());
            return;
        }
    }
    else
    {
        return;
    }
    m_selectId = id;
    showConfirm();
}

// The BGM fade starts only once the entry transition has finished.
void ShopScene::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    runAction(FadeToVolumeOfBGM::create(1.0f, 0.3f, false));
}

void ShopScene::onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event*)
{
    if (key != engine::EventKeyboard::KeyCode::KEY_BACK)
        return;
    // Saves everything before the back key leaves the shop.
    GSUtilScreens::getInstance()->saveAll();
    GSUtilScreens::getInstance()->onBackKey();
}

// Changes only the label; the stored gold is untouched.
void ShopScene::showMoneyLabel(int gold)
{
    if (m_moneyLabel)
        m_moneyLabel->setString(goldText(gold));
}

// Adds gold to the live shop (this one if none is live) and to the saved settings. The sum is
// taken in 64 bits and capped at `kMaxMoney`, so it cannot overflow. The count-up restarts from
// the old total and runs every frame.
void ShopScene::addMoney(int amount)
{
    ShopScene* live = getInstance() ? getInstance() : this;
    const int from = live->getMoney();
    const int target = static_cast<int>(std::min<long long>(static_cast<long long>(from) + amount, kMaxMoney));
    m_countUp = GoldCount::up(from, target);
    live->setMoney(target);
    GameSettings::getInstance()->setMoney(target);
    // Unscheduled first so a count-up already running restarts instead of being scheduled twice.
    unschedule(static_cast<engine::SEL_SCHEDULE>(&ShopScene::countUpMoney));
    schedule(static_cast<engine::SEL_SCHEDULE>(&ShopScene::countUpMoney), 0.0f);
}

// Animates the label from the last shown total to the saved one. `m_money` is updated before
// `refreshGoldButtons`, so the gold cap is checked against the new total.
void ShopScene::showSavedMoney()
{
    const int target = GameSettings::getInstance()->getMoney();
    m_countUp = GoldCount::up(m_money, target);
    m_money = target;
    unschedule(static_cast<engine::SEL_SCHEDULE>(&ShopScene::countUpMoney));
    schedule(static_cast<engine::SEL_SCHEDULE>(&ShopScene::countUpMoney), 0.0f);
    refreshGoldButtons();
}

// The target comes from `GoldCount::down` and is written to the live shop, the settings and
// `m_money` before the label starts counting down.
void ShopScene::useMoney(int price)
{
    ShopScene* live = getInstance() ? getInstance() : this;
    m_countDown = GoldCount::down(live->getMoney(), price);
    live->setMoney(m_countDown.target);
    GameSettings::getInstance()->setMoney(m_countDown.target);
    m_money = m_countDown.target;
    unschedule(static_cast<engine::SEL_SCHEDULE>(&ShopScene::countDownMoney));
    schedule(static_cast<engine::SEL_SCHEDULE>(&ShopScene::countDownMoney), 0.0f);
}

void ShopScene::countUpMoney(float)
{
    // `tick` returns true while the count is still under way; `now` is the value to show for this
    // frame.
    if (m_countUp.tick())
    {
        showMoneyLabel(m_countUp.now);
        return;
    }
    unschedule(static_cast<engine::SEL_SCHEDULE>(&ShopScene::countUpMoney));
    // The last word is the gold as it stands: a count-down may have run meanwhile.
    showMoneyLabel(m_money);
}

void ShopScene::countDownMoney(float)
{
    if (m_countDown.tick())
    {
        showMoneyLabel(m_countDown.now);
        return;
    }
    // Shows `m_money` at the end, for the same reason as the count-up.
    unschedule(static_cast<engine::SEL_SCHEDULE>(&ShopScene::countDownMoney));
    showMoneyLabel(m_money);
}

// Pays out the saved pre-registration bonus with its sounds and an analytics event. An
// out-of-range bonus pays 0 but still plays the sounds.
void ShopScene::getYoyakuBonus()
{
    playSE("Sound_Cash");
    GSUtilSound::getInstance()->playVoice("927");
    int bonus = GameSettings::getInstance()->getYoyakuPoint();
    // A bonus saved before the sync refused bad ones may take gold away.
    if (bonus < 0 || bonus > kMaxMoney)
    {
        engine::logWarning("ShopScene: pre-registration bonus %d lies outside 0..%d; refused", bonus, kMaxMoney);
        bonus = 0;
    }
    addMoney(bonus);
    GSUtil::getInstance()->sendEvent("商店画面", "预约特典GET！", "");
}

// The sender shows as selected (index 1) and every other toggle as not selected; children that are
// not toggles are skipped.
void ShopScene::selectTab(engine::Ref* sender)
{
    for (engine::Node* child : m_tabMenu->getChildren())
    {
        if (auto* toggle = dynamic_cast<engine::MenuItemToggle*>(child))
            toggle->setSelectedIndex(child == sender ? 1 : 0);
    }
}

void ShopScene::itemTabTapped(engine::Ref* sender)
{
    selectTab(sender);
    if (m_aquariumScrollView)
        m_aquariumScrollView->setVisible(false);
    if (m_goldScrollView)
        m_goldScrollView->setVisible(false);
    if (m_itemScrollView)
        m_itemScrollView->setVisible(true);
    // Also snaps back any list that slid out and plays the cancel sound.
    closeConfirm();
}

void ShopScene::aquariumTabTapped(engine::Ref* sender)
{
    selectTab(sender);
    if (m_aquariumScrollView)
        m_aquariumScrollView->setVisible(true);
    if (m_goldScrollView)
        m_goldScrollView->setVisible(false);
    if (m_itemScrollView)
        m_itemScrollView->setVisible(false);
    closeConfirm();
}

// Any stored value under the key counts as bought; only its presence is checked.
bool ShopScene::isAquariumBought(int aquarium) const
{
    return m_aquariumDM &&
           m_aquariumDM->getAquariumData()->objectForKey(engine::StringUtils::format("AquariumID_%d", aquarium));
}

void ShopScene::setAquariumBought(int aquarium, SaveStep& purchase)
{
    if (!m_aquariumDM)
        return;
    const std::string key = engine::StringUtils::format("AquariumID_%d", aquarium);
    // The stored value does not matter, since `isAquariumBought` only looks for the key; the key
    // is handed to the step so it is saved with the purchase.
    m_aquariumDM->getAquariumData()->setObject(engine::__String::create("0"), key);
    purchase.addDictionary(m_aquariumDM.get(), {key});
}

// Reads from a fresh `ItemStockInfoDM` on each call. A missing or non-string entry counts as 0,
// and negative counts are raised to 0.
int ShopScene::getItemStock(int shopId)
{
    ItemStockInfoDM* stock = ItemStockInfoDM::create();
    auto* value = stock ? dynamic_cast<engine::__String*>(
                              stock->getData()->objectForKey(engine::StringUtils::format("ItemID_%d", shopId)))
                        : nullptr;
    return value ? std::max(0, value->intValue()) : 0;
}

void ShopScene::addItemStock(int shopId, SaveStep& purchase)
{
    ::addItemStock(shopId, purchase);
}

void ShopScene::listItemTapped(engine::Ref* sender)
{
    playSE("Sound_Tap");
    if (auto* node = dynamic_cast<engine::Node*>(sender))
        m_selectId = node->getTag();
    showConfirm();
}

std::string ShopScene::confirmText(int price, const std::string& name) const
{
    return engine::StringUtils::format("将以%s购买%s。请问您确定吗？", goldText(price).c_str(), name.c_str());
}

// Fills the panel for `m_selectId` and slides it in, together with moving the visible list out.
// Item mode is chosen by whether the item view is visible. A buy button is enabled only when the
// price is readable and affordable and, for items, fewer than `kMaxStock` are held.
void ShopScene::showConfirm()
{
    if (!m_confirmPanel)
        return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Node* stock = m_confirmPanel->getChildByTag(kStockTag);
    engine::Node* aquariumMenu = m_confirmPanel->getChildByTag(kAquariumMenuTag);
    engine::Node* itemMenu = m_confirmPanel->getChildByTag(kItemMenuTag);
    engine::MenuItemSprite* itemBuy = getItemBuyButton();
    engine::MenuItemSprite* aquariumBuy = getAquariumBuyButton();
    auto* name = dynamic_cast<engine::Label*>(m_confirmPanel->getChildByTag(kNameTag));
    auto* description = dynamic_cast<engine::Label*>(m_confirmPanel->getChildByTag(kDescriptionTag));
    auto* icon = dynamic_cast<engine::Sprite*>(m_confirmPanel->getChildByTag(kIconTag));
    auto* confirm = dynamic_cast<engine::Label*>(m_confirmPanel->getChildByTag(kTextTag));
    auto* stockLabel = dynamic_cast<engine::Label*>(stock);
    // Everything mode-specific is hidden first; the matching parts are shown again at the end.
    stock->setVisible(false);
    itemBuy->setVisible(false);
    aquariumMenu->setVisible(false);

    const bool itemMode = m_itemScrollView && m_itemScrollView->isVisible();
    engine::ValueMap row;
    std::string iconFrame;
    if (itemMode)
    {
        ItemInfoDM* items = GameSettings::getInstance()->getItemInfoDM();
        row = items ? items->getItemInfo(m_selectId) : engine::ValueMap();
        iconFrame = engine::StringUtils::format("item_icon_%d", m_selectId);
    }
    else
    {
        row = m_aquariumInfoDM ? m_aquariumInfoDM->getAquariumInfo(m_selectId) : engine::ValueMap();
        iconFrame = engine::StringUtils::format("Aquarium10%d", m_selectId);
    }
    int price = 0;
    const bool sold = readPrice(row, price);
    // An unreadable price shows as 0 in the text, but the buy button stays disabled.
    if (!sold)
        engine::logWarning("ShopScene: %d has a price that is not a whole number 0-999999; not sold", m_selectId);
    name->setString(shopText(row, "name"));
    description->setString(shopText(row, "description"));
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(iconFrame))
        icon->setSpriteFrame(frame);
    confirm->setString(confirmText(price, shopText(row, "name")));
    if (itemMode)
    {
        const int held = getItemStock(m_selectId);
        stockLabel->setString(engine::StringUtils::format("持有数 %d/%d个", held, kMaxStock));
        confirm->setPosition(Vec2(m_confirmPanel->getContentSize().width / 2.0f,
                                  itemMenu->getPositionY() + confirm->getContentSize().height * 2.1f));
        // The text is then lifted, if needed, so it stays wholly above the buy button's top.
        placeAbove(confirm, confirm->getPositionY(), topInPanel(itemBuy));
        const float textTop = confirm->getPositionY() + 0.5f * confirm->getContentSize().height;
        // The stock line is kept above the confirmation text's top edge.
        placeAbove(stockLabel, confirm->getPositionY() + description->getContentSize().height * 1.1f, textTop);
        setButtonLook(itemBuy, sold && held < kMaxStock && price <= m_money);
    }
    else
    {
        confirm->setPosition(Vec2(m_confirmPanel->getContentSize().width / 2.0f,
                                  aquariumMenu->getPositionY() + confirm->getContentSize().height * 1.9f));
        placeAbove(confirm, confirm->getPositionY(), topInPanel(aquariumBuy));
        setButtonLook(aquariumBuy, sold && price <= m_money);
    }

    if (itemMode)
    {
        // The list leaves to the left while the panel arrives from the right, both in 0.25 s; the
        // list ignores touches until `closeConfirm`.
        m_itemScrollView->runAction(engine::MoveBy::create(0.25f, Vec2(-win.width, 0.0f)));
        m_itemScrollView->setTouchEnabled(false);
        stock->setVisible(true);
        itemBuy->setVisible(true);
    }
    else if (m_aquariumScrollView && m_aquariumScrollView->isVisible())
    {
        m_aquariumScrollView->runAction(engine::MoveBy::create(0.25f, Vec2(-win.width, 0.0f)));
        m_aquariumScrollView->setTouchEnabled(false);
        aquariumMenu->setVisible(true);
    }
    m_confirmLayer->runAction(engine::MoveBy::create(0.25f, Vec2(-win.width, 0.0f)));
}

// The branch is chosen when the deferred call runs: a hidden item view means aquarium mode,
// because the panel is opened only from the item or the aquarium list.
void ShopScene::buyTapped(engine::Ref* sender)
{
    auto* item = dynamic_cast<engine::MenuItemSprite*>(sender);
    // The buy and its saves run after this frame's touches, never inside one; the shop and the button
    // stay alive until then.
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        [this, self = engine::RefPtr<ShopScene>(this), held = engine::RefPtr<engine::MenuItemSprite>(item)]
        {
            if (m_itemScrollView && !m_itemScrollView->isVisible())
                buyAquarium(held.get());
            else
                buyItem(held.get());
        });
}

// Checks again when the deferred call runs: readable price, enough gold, an aquarium from 1 to 3
// that is not yet bought. Then it spends the gold, saves, greys the row and opens the level-up
// popup. Footer and tabs stay disabled until `popupClosed`.
void ShopScene::buyAquarium(engine::MenuItemSprite* sender)
{
    if (!m_aquariumScrollView)
        return;
    const engine::ValueMap row = m_aquariumInfoDM ? m_aquariumInfoDM->getAquariumInfo(m_selectId) : engine::ValueMap();
    int price = 0;
    if (!readPrice(row, price) || price > m_money || m_selectId < 1 || m_selectId > 3 || isAquariumBought(m_selectId))
        return;
    playSE("Sound_Cash");
    // Settings are captured before `useMoney` changes the gold, and this snapshot goes into the
    // step.
    const engine::ValueMap settingsBefore = GameSettings::getInstance()->getSaveMap();
    useMoney(price);
    // What was bought, then the gold it cost: one step, whole after a kill at any of its writes.
    SaveStep purchase;
    setAquariumBought(m_selectId, purchase);
    purchase.addSettings(settingsBefore);
    purchase.run();
    if (auto* rowItem = dynamic_cast<engine::MenuItemSprite*>(m_aquariumMenu->getChildByTag(m_selectId)))
    {
        rowItem->setColor(kShopGrey);
        rowItem->setCallback(nullptr);
    }
    if (sender)
    {
        sender->setEnabled(false);
        sender->setOpacity(120);
    }
    m_confirmPanel->setVisible(false);
    setFooterEnabled(false);
    m_tabMenu->setEnabled(false);
    // The dimming layer is raised to z 69, just under the popup at z 70; `popupClosed` puts it
    // back at 9.
    m_popupBgLayer->setLocalZOrder(69);
    m_popupBgLayer->setVisible(true);
    engine::Scene* holder = engine::Scene::create();
    if (AquariumLevelupLayer* popup = AquariumLevelupLayer::create())
    {
        holder->addChild(popup);
        LabWidgets::popIn(popup);
    }
    addChild(holder, 70, kPopupTag);
    if (sender && m_money < price)
        sender->setColor(kShopGrey);
}

// Checks row, price, gold and stock again at run time, since they may have changed after the panel
// opened. Then it spends the gold, adds one to the stock in the same save step, and refreshes the
// stock line and the buy button.
void ShopScene::buyItem(engine::MenuItemSprite* sender)
{
    ItemInfoDM* items = GameSettings::getInstance()->getItemInfoDM();
    const engine::ValueMap row = items ? items->getItemInfo(m_selectId) : engine::ValueMap();
    if (row.empty())
        return;
    int price = 0;
    if (!readPrice(row, price))
        return;
    // Stock is kept under the row's "shop_id", which is read from the row rather than taken from
    // `m_selectId`.
    const int shopId = row.at("shop_id").asInt();
    if (price > m_money || getItemStock(shopId) >= kMaxStock)
        return;
    playSE("Sound_Cash");
    const engine::ValueMap settingsBefore = GameSettings::getInstance()->getSaveMap();
    useMoney(price);
    SaveStep purchase;
    addItemStock(shopId, purchase);
    purchase.addSettings(settingsBefore);
    purchase.run();
    // Read again after the step has run, so the label shows the saved count.
    const int held = getItemStock(shopId);
    if (auto* stock = dynamic_cast<engine::Label*>(m_confirmPanel->getChildByTag(kStockTag)))
        stock->setString(engine::StringUtils::format("持有数 %d/%d个", held, kMaxStock));
    if (sender && m_money < price)
    {
        sender->setEnabled(false);
        sender->setColor(kShopGrey);
    }
    if (held >= kMaxStock)
    {
        if (engine::MenuItemSprite* itemBuy = getItemBuyButton())
        {
            itemBuy->setEnabled(false);
            itemBuy->setOpacity(120);
        }
    }
}

// Only the visible list is snapped back to x 0 and given touches again. The confirmation layer
// returns to its waiting place off the right edge, and the tablet fit is applied again.
void ShopScene::closeConfirm()
{
    playSE("Sound_Cancel");
    if (m_itemScrollView && m_itemScrollView->isVisible())
    {
        m_itemScrollView->stopAllActions();
        m_itemScrollView->setPositionX(0.0f);
        m_itemScrollView->setTouchEnabled(true);
    }
    else if (m_aquariumScrollView && m_aquariumScrollView->isVisible())
    {
        m_aquariumScrollView->stopAllActions();
        m_aquariumScrollView->setPositionX(0.0f);
        m_aquariumScrollView->setTouchEnabled(true);
    }
    if (!m_confirmLayer)
        return;
    m_confirmLayer->stopAllActions();
    m_confirmLayer->setPosition(Vec2(engine::Director::getInstance()->getWinSize().width, 0.0f));
    placeConfirmLayer();
}

// Undoes what `buyAquarium` did when it opened the popup, then closes the panel.
void ShopScene::popupClosed()
{
    m_popupBgLayer->setVisible(false);
    setFooterEnabled(true);
    m_tabMenu->setEnabled(true);
    removeChildByTag(kPopupTag, true);
    m_popupBgLayer->setLocalZOrder(9);
    m_confirmPanel->setVisible(true);
    closeConfirm();
}

void ShopScene::setFooterEnabled(bool enabled)
{
    if (MenuComponent* bar = footer(this))
    {
        if (bar->getMenu())
            bar->getMenu()->setEnabled(enabled);
    }
}

// Locking shows the loading layer and disables the footer, the tabs, each existing scroll view and
// the gold menu; unlocking restores them all.
void ShopScene::setLocked(bool locked)
{
    m_loadingLayer->setVisible(locked);
    setFooterEnabled(!locked);
    m_tabMenu->setEnabled(!locked);
    for (ScrollViewEx* view : {m_aquariumScrollView, m_itemScrollView, m_goldScrollView})
    {
        if (view)
            view->setTouchEnabled(!locked);
    }
    if (m_goldMenu)
        m_goldMenu->setEnabled(!locked);
}

// Hides all lists and locks the screen. Prices are fetched from the store only when the saved shop
// day is earlier than today; otherwise the cached prices are shown right away. `onLoadKakaku` or
// `canceled` later unlocks.
void ShopScene::goldTabTapped(engine::Ref* sender)
{
    playSE("Sound_Tap");
    setFooterEnabled(false);
    m_tabMenu->setEnabled(false);
    selectTab(sender);
    closeConfirm();
    const int now = today();
    const int last = GameSettings::getInstance()->getShopDate();
    for (ScrollViewEx* view : {m_aquariumScrollView, m_goldScrollView, m_itemScrollView})
    {
        if (view)
            view->setVisible(false);
    }
    setLocked(true);
    if (last < now)
    {
        // The delegate is set again so this shop gets the price answer.
        InAppManager::setDelegate(this);
        InAppManager::requestItemList();
    }
    else
    {
        onLoadKakaku(0.0f);
    }
}

// Stores each store price text under "KakakuValue_<pack>", with the pack found from its product
// id. It saves, and stamps today so the next gold-tab tap on the same day uses the cache. An empty
// list or no price store shows what is cached.
void ShopScene::loadDone()
{
    engine::__Array* list = GameSettings::getInstance()->getKakakuList();
    if (!list || list->count() == 0 || !m_kakakuValueDM)
    {
        onLoadKakaku(0.0f);
        return;
    }
    // Each price goes to its own pack, whatever order the store answered in.
    for (ssize_t i = 0; i < list->count(); ++i)
    {
        auto* kakaku = dynamic_cast<Kakaku*>(list->getObjectAtIndex(i));
        const int pack = kakaku ? PaidGold::packIndex(kakaku->getProductId()) : -1;
        // A price with no pack, or without price text, is skipped with a warning; the others are
        // still stored.
        if (pack < 0 || !kakaku->getPriceText())
        {
            engine::logWarning("ShopScene: a price for '%s' belongs to no gold pack",
                               kakaku ? kakaku->getProductId().c_str() : "");
            continue;
        }
        m_kakakuValueDM->getKakakuData()->setObject(engine::__String::create(kakaku->getPriceText()->getCString()),
                                                    engine::StringUtils::format("KakakuValue_%d", pack));
    }
    m_kakakuValueDM->save();
    GameSettings::getInstance()->setShopDate(today());
    // When the platform flag is set, the list is shown one second later through a schedule, which
    // `onLoadKakaku` cancels so it fires only once.
    if (GameSettings::getInstance()->getPlatformFlg())
        schedule(static_cast<engine::SEL_SCHEDULE>(&ShopScene::onLoadKakaku), 1.0f);
    else
        onLoadKakaku(0.0f);
}

// Turns a text price list into `Kakaku` objects with product ids given by position. Records past
// the number of ids get no product id. The result replaces the settings' list, then goes through
// `loadDone` like a store answer.
void ShopScene::priceListLoaded(const std::string& text)
{
    engine::__Array* list = engine::__Array::create();
    const std::vector<std::string> ids = PaidGold::consumableIds();
    const std::vector<std::pair<std::string, float>> records = parsePriceList(text);
    for (size_t i = 0; i < records.size(); ++i)
    {
        auto kakaku = engine::RefPtr<Kakaku>::adopt(new Kakaku());
        kakaku->initWithPrice(records[i].second, records[i].first);
        // The text form lists the packs in their order.
        if (i < ids.size())
            kakaku->setProductId(ids[i]);
        list->addObject(kakaku.get());
    }
    GameSettings::getInstance()->setKakakuList(nullptr);
    GameSettings::getInstance()->setKakakuList(list);
    loadDone();
}

// Builds rows only for the five slots that have a cached price; a skipped slot leaves its row
// position empty. Each buy button is tagged with its pack index, which `goldBuyTapped` and
// `refreshGoldButtons` read, while each row sprite is tagged with its pack's gold.
void ShopScene::buildGoldList()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float rowHeight = frameSprite("frame_itm.png")->getContentSize().height;
    m_goldListLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, listHeight(5, rowHeight));
    const engine::Size list = m_goldListLayer->getContentSize();
    engine::__Dictionary* cache = m_kakakuValueDM ? m_kakakuValueDM->getKakakuData() : nullptr;
    engine::Vector<engine::MenuItem*> buttons;
    for (int i = 0; i < 5; ++i)
    {
        auto* price =
            cache
                ? dynamic_cast<engine::__String*>(cache->objectForKey(engine::StringUtils::format("KakakuValue_%d", i)))
                : nullptr;
        if (!price)
            continue;
        engine::Sprite* row = frameSprite("frame_itm.png");
        const engine::Size rowSize = row->getContentSize();
        // Same row placement as the other lists; the buy button below reuses this y, since
        // `moveContent` shifts list and menu children together.
        row->setPosition(Vec2(list.width / 2.0f, list.height - 25.0f - rowHeight / 2.0f - i * rowHeight * 1.2f));
        m_goldListLayer->addChild(row, 0, packGold(i));

        engine::Sprite* icon = frameSprite(packIcon(i));
        icon->setPosition(Vec2(icon->getContentSize().width * 0.7f, rowHeight * 0.5f));
        row->addChild(icon);
        engine::Label* amount = shopLabel(engine::StringUtils::format("%dG", packGold(i)), 16);
        amount->setColor(engine::Color3B(255, 255, 0));
        amount->setAnchorPoint(Vec2(0.0f, 0.5f));
        amount->setPosition(Vec2(icon->getPositionX() + icon->getContentSize().width * 0.6f, rowHeight * 0.55f));
        row->addChild(amount);

        engine::MenuItemSprite* buy =
            shopButton("btn_itm_purchase.png", [this](engine::Ref* sender) { goldBuyTapped(sender); });
        buy->setPosition(Vec2(rowSize.width - buy->getContentSize().width * 0.25f, row->getPositionY()));
        buy->setTag(i);
        buttons.pushBack(buy);

        engine::Label* caption = shopLabel("价格", 11);
        caption->setAnchorPoint(Vec2(0.0f, 0.5f));
        caption->setPosition(Vec2(amount->getPositionX(), rowHeight * 0.25f));
        row->addChild(caption);
        engine::Label* priceLabel = shopLabel(displayPrice(price->getCString()), 11);
        priceLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
        priceLabel->setPosition(
            Vec2(buy->getPositionX() - buy->getContentSize().width * 1.1f, caption->getPositionY()));
        row->addChild(priceLabel);
    }
    m_goldMenu = ScrollMenu::createWithArray(buttons);
    m_goldMenu->setPosition(getPosition());
    m_goldMenu->setContentSize(getContentSize());
    // Wrapped like the other lists, so it gets the same window between tabs and footer.
    m_goldScrollView = makeScrollView(m_goldMenu, m_goldListLayer, rowHeight);
}

void ShopScene::onLoadKakaku(float)
{
    // Cancels the one-second schedule from `loadDone`, so a scheduled call runs once; direct calls
    // are unaffected.
    unschedule(static_cast<engine::SEL_SCHEDULE>(&ShopScene::onLoadKakaku));
    // The first call builds the gold list; later calls only show it again.
    if (!m_goldScrollView)
        buildGoldList();
    else
        m_goldScrollView->setVisible(true);
    setLocked(false);
    refreshGoldButtons();
}

// Enables each gold pack whose gold, added to `m_money` in 64 bits, stays within `kMaxMoney`; the
// others are shown disabled.
void ShopScene::refreshGoldButtons()
{
    if (!m_goldMenu)
        return;
    for (engine::Node* child : m_goldMenu->getChildren())
    {
        // Gold over the cap would be lost: such a pack is not sold.
        const bool fits = static_cast<long long>(m_money) + packGold(child->getTag()) <= kMaxMoney;
        setButtonLook(dynamic_cast<engine::MenuItemSprite*>(child), fits);
    }
}

void ShopScene::goldBuyTapped(engine::Ref* sender)
{
    auto* item = dynamic_cast<engine::Node*>(sender);
    const std::vector<std::string> ids = PaidGold::consumableIds();
    // The button's tag is its pack index; a tag outside the product list is ignored before
    // anything is locked.
    const int pack = item ? item->getTag() : -1;
    if (pack < 0 || pack >= static_cast<int>(ids.size()))
        return;
    setLocked(true);
    playSE("Sound_Tap");
    // Marks a purchase that this shop started, so `purchased` knows to reload prices and so
    // unlock.
    m_buyingGold = true;
    InAppManager::setDelegate(this);
    InAppManager::requestPurchasing(ids[pack]);
}

// Also called for purchases left over from earlier visits. Only a purchase started here requests
// the item list again, which ends in `onLoadKakaku` and unlocks the screen.
void ShopScene::purchased(const std::string& productId)
{
    // The purchase component has credited and saved the gold already.
    showSavedMoney();
    playSE("Sound_Cash");
    GSUtil::getInstance()->sendEvent("商店画面", "购入道具", productId);
    if (!m_buyingGold)
        return;
    m_buyingGold = false;
    InAppManager::setDelegate(this);
    InAppManager::requestItemList();
}

// Unlocks by hand, as `setLocked(false)` would. `m_goldMenu` is touched only when the gold view
// exists, since `buildGoldList` creates both.
void ShopScene::canceled()
{
    m_buyingGold = false;
    m_loadingLayer->setVisible(false);
    setFooterEnabled(true);
    m_tabMenu->setEnabled(true);
    if (m_aquariumScrollView)
        m_aquariumScrollView->setTouchEnabled(true);
    if (m_itemScrollView)
        m_itemScrollView->setTouchEnabled(true);
    if (m_goldScrollView)
    {
        m_goldMenu->setEnabled(true);
        m_goldScrollView->setTouchEnabled(true);
    }
    refreshGoldButtons();
}
