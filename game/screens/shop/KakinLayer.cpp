/*
 * A modal popup that lists the gold packs with cached prices and buys them through InAppManager.
 * init builds a dimmed backdrop, the panel with its close button, and a loading overlay, with the
 * menus disabled. onEnter schedules onLoadKakaku for the next frame, which reloads the price
 * cache, builds or refreshes the list and unlocks. A buy tap makes this layer the purchase
 * delegate, starts the purchase and locks the controls until purchased or canceled unlocks them;
 * loadDone re-reads the prices. Each buy button is enabled only when its pack has a cached price
 * and its gold would not push money past PaidGold::kMaxMoney.
 */
#include "game/screens/shop/KakinLayer.h"

#include "engine/core/Create.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Array.h"
#include "engine/core/__Integer.h"
#include "engine/core/__String.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/KakakuValueDM.h"
#include "game/data/PaidGold.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LabWidgets.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/purchase/InAppManager.h"
#include "game/screens/purchase/InappPurchase.h"
#include "game/screens/shop/ShopScene.h"

using engine::Vec2;

namespace
{

const engine::Color3B kRed(255, 0, 0);
const engine::Color3B kKakinGrey(166, 166, 166);

// Falls back to a plain engine label when the outlined one cannot be made.
engine::Label* kakinLabel(const std::string& text, float size)
{
    engine::Label* made = LabWidgets::outlinedLabel(text, size, engine::Color4B::BLACK, 1);
    return made ? made : engine::Label::create();
}

// The gold amount shown on each row, indexed by pack position.
engine::__Array* packGolds()
{
    engine::__Array* golds = engine::__Array::create();
    for (int gold : {200, 600, 1300})
        golds->addObject(engine::__Integer::create(gold));
    return golds;
}

// Looks up "KakakuValue_<pack>" in the cache. A missing cache, a missing key or a non-string value
// gives an empty string, which refreshButtons treats as not for sale.
std::string cachedPrice(KakakuValueDM* cache, int pack)
{
    auto* text = cache ? dynamic_cast<engine::__String*>(
                             cache->getKakakuData()->objectForKey(engine::StringUtils::format("KakakuValue_%d", pack)))
                       : nullptr;
    return text ? ShopScene::displayPrice(text->getCString()) : std::string();
}

} // namespace

KakinLayer* KakinLayer::create()
{
    auto* layer = new (std::nothrow) KakinLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

KakinLayer::~KakinLayer()
{
    // A late store answer must not reach a freed panel.
    InappPurchase::forgetDelegate(this);
}

bool KakinLayer::init()
{
    if (!engine::Layer::init())
        return false;
    setName("KakinLayer");
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // What lies under the popup gets no touch while it is open.
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Returning true claims every touch that begins. Together with swallowing, this keeps touches
    // from reaching anything below the popup.
    touches->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 120), win.width, win.height));
    engine::Sprite* panel = engine::Sprite::create("pop_bg_sho.png");
    // The empty-sprite fallback keeps m_panel non-null for the position and child calls that
    // follow.
    m_panel = panel ? panel : engine::Sprite::create();
    m_panel->setPosition(Vec2(win.width / 2.0f, win.height / 2.0f));
    addChild(m_panel);
    const engine::Size panelSize = m_panel->getContentSize();

    m_panelMenu = engine::Menu::create();
    m_panelMenu->setPosition(Vec2::ZERO);
    if (engine::MenuItemSprite* close =
            LabWidgets::frameButton("btn_close.png", [this](engine::Ref*) { closeTapped(); }))
    {
        close->setPosition(Vec2(panelSize.width - close->getContentSize().width * 0.3f,
                                panelSize.height - close->getContentSize().height * 0.4f));
        m_panelMenu->addChild(close);
    }
    // The close button stays disabled until unlock runs after the first price load.
    m_panelMenu->setEnabled(false);
    m_panel->addChild(m_panelMenu, 1);

    // This first cache is replaced in onLoadKakaku with one created then.
    m_kakakuValueDM.reset(KakakuValueDM::create());

    auto* loading = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120), win.width, win.height);
    engine::Label* text = kakinLabel("处理中…", 14);
    text->setOpacity(120);
    text->setPosition(Vec2(win.width / 2.0f, win.height / 2.0f));
    // The text pulses between full and half opacity, one second each way.
    text->runAction(engine::Repeat::create(
        engine::Sequence::create(engine::FadeTo::create(1.0f, 255), engine::FadeTo::create(1.0f, 127), nullptr),
        4294967295u));
    loading->addChild(text);
    m_loadingLayer = loading;
    // Z-order 10 puts the overlay above the panel and the list.
    addChild(m_loadingLayer, 10);
    return true;
}

void KakinLayer::onEnter()
{
    engine::Layer::onEnter();
    // An interval of 0 runs onLoadKakaku on the next frame; it unschedules itself, so it runs once
    // per entry.
    schedule(static_cast<engine::SEL_SCHEDULE>(&KakinLayer::onLoadKakaku), 0.0f);
}

bool KakinLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

void KakinLayer::buildList()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const bool tall = GameSettings::getInstance()->getTallScreenFlg();
    // The list layer, 65% of the window height, is also the scroll view's inner container size.
    m_kakakuListLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, win.height * 0.65f);
    const engine::Size list = m_kakakuListLayer->getContentSize();
    engine::__Array* golds = packGolds();
    engine::Vector<engine::MenuItem*> buttons;
    for (int i = 0; i < kPacks; ++i)
    {
        engine::Sprite* row = engine::Sprite::createWithSpriteFrameName("bg_list_lvup.png");
        if (!row)
            row = engine::Sprite::create();
        const engine::Size rowSize = row->getContentSize();
        // Rows stack down from the top. The first row's centre is 0.65 row heights below the top,
        // and row i sits i × 1.1 row heights lower.
        row->setPosition(Vec2(list.width / 2.0f, list.height - rowSize.height * 0.65f - i * rowSize.height * 1.1f));
        // The kRowTag + i tag lets onLoadKakaku find this row again.
        m_kakakuListLayer->addChild(row, 0, kRowTag + i);

        char digits[GSUtil::kFormatNumberBytes] = {};
        GSUtil::formatNumber(static_cast<engine::__Integer*>(golds->getObjectAtIndex(i))->getValue(), digits);
        engine::Label* amount = kakinLabel(engine::StringUtils::format("%s G", digits), 14);
        amount->setAnchorPoint(Vec2(0.0f, 0.5f));
        amount->setPosition(Vec2(10.0f, rowSize.height * 0.5f));
        row->addChild(amount);

        engine::Label* price = kakinLabel(cachedPrice(m_kakakuValueDM.get(), i), 14);
        price->setColor(kRed);
        price->setPosition(Vec2(130.0f, rowSize.height * 0.5f));
        // Tag i marks the price label inside its row, so onLoadKakaku can update its text.
        row->addChild(price, 0, i);

        engine::MenuItemSprite* buy =
            LabWidgets::frameButton("btn_Levelup.png", [this](engine::Ref* sender) { buyTapped(sender); });
        // A row without a button still shows its gold and price.
        if (!buy)
            continue;
        const float x = rowSize.width - buy->getContentSize().width * 0.25f;
        // The button takes the row's y in list coordinates; on tall screens it is placed 50 lower.
        buy->setPosition(Vec2(x, row->getPositionY() - (tall ? 50.0f : 0.0f)));
        // The tag carries the pack index to buyTapped and refreshButtons.
        buy->setTag(i);
        engine::Label* caption = engine::Label::createWithTTF("购买", GameFonts::kHeavy, 14);
        if (caption)
        {
            caption->setColor(kRed);
            caption->enableShadow(engine::Color4B::BLACK, engine::Size(0.5f, -0.5f), 10);
            caption->setPosition(Vec2(buy->getContentSize().width / 2.0f, buy->getContentSize().height / 2.0f));
            buy->addChild(caption, 0, i);
        }
        buttons.pushBack(buy);
    }
    // Only the buy buttons go into the menu; the rows stay children of the list layer.
    m_kakakuMenu = ScrollMenu::createWithArray(buttons);
    m_kakakuMenu->setPosition(getPosition());
    m_kakakuMenu->setContentSize(getContentSize());
    m_kakakuScrollView = ScrollViewEx::create(m_kakakuMenu);
    if (!m_kakakuScrollView)
        return;
    m_kakakuScrollView->setPosition(Vec2(-5.0f, 30.0f));
    m_kakakuScrollView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    m_kakakuScrollView->setBounceEnabled(true);
    m_kakakuScrollView->setInnerContainerSize(list);
    m_kakakuScrollView->addChild(m_kakakuListLayer);
    const engine::Size panel = m_panel->getContentSize();
    m_kakakuScrollView->setContentSize(engine::Size(panel.width, panel.height * 0.8f));
    m_panel->addChild(m_kakakuScrollView);
}

void KakinLayer::onLoadKakaku(float)
{
    // Unscheduling makes the scheduled call run once; loadDone also calls this directly.
    unschedule(static_cast<engine::SEL_SCHEDULE>(&KakinLayer::onLoadKakaku));
    // The cache as saved now: prices stored since the panel opened show.
    if (KakakuValueDM* fresh = KakakuValueDM::create())
        m_kakakuValueDM.reset(fresh);
    // The first call builds the list, and later calls only replace the price texts.
    if (!m_kakakuScrollView)
    {
        buildList();
    }
    else
    {
        for (int i = 0; i < kPacks; ++i)
        {
            engine::Node* row = m_kakakuListLayer->getChildByTag(kRowTag + i);
            auto* price = row ? dynamic_cast<engine::Label*>(row->getChildByTag(i)) : nullptr;
            if (price)
                price->setString(cachedPrice(m_kakakuValueDM.get(), i));
        }
    }
    // unlock also refreshes which buttons are enabled.
    unlock();
}

void KakinLayer::refreshButtons()
{
    if (!m_kakakuMenu)
        return;
    const int money = GameSettings::getInstance()->getMoney();
    const std::vector<std::string> ids = PaidGold::consumableIds();
    for (engine::Node* child : m_kakakuMenu->getChildren())
    {
        auto* buy = dynamic_cast<engine::MenuItemSprite*>(child);
        const int pack = child->getTag();
        // Children that are not buttons, or whose tag is outside 0 to kPacks - 1, are skipped.
        if (!buy || pack < 0 || pack >= kPacks)
            continue;
        // No price: nothing to show the player what it costs. Over the cap: gold lost.
        const bool sold = !cachedPrice(m_kakakuValueDM.get(), pack).empty() &&
                          static_cast<long long>(money) + PaidGold::goldFor(ids[pack]) <= PaidGold::kMaxMoney;
        buy->setEnabled(sold);
        buy->setColor(sold ? engine::Color3B(255, 255, 255) : kKakinGrey);
        buy->setOpacity(sold ? 255 : 120);
    }
}

void KakinLayer::unlock()
{
    // Assumes init has run, so the loading layer and the panel menu exist.
    m_loadingLayer->setVisible(false);
    m_panelMenu->setEnabled(true);
    if (m_kakakuMenu)
        m_kakakuMenu->setEnabled(true);
    if (m_kakakuScrollView)
        m_kakakuScrollView->setEnabled(true);
    refreshButtons();
}

void KakinLayer::buyTapped(engine::Ref* sender)
{
    auto* item = dynamic_cast<engine::Node*>(sender);
    const std::vector<std::string> ids = PaidGold::consumableIds();
    // m_selectTag doubles as the pending-purchase marker: -1 means none.
    m_selectTag = item ? item->getTag() : -1;
    if (m_selectTag < 0 || m_selectTag >= kPacks)
        return;
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // This layer replaces any earlier delegate, the shop included.
    InAppManager::setDelegate(this);
    InAppManager::requestPurchasing(ids[m_selectTag]);
    // A synchronous answer (payments off) may have unlocked already.
    if (m_selectTag < 0)
        return;
    // Assumes buildList has made the menu and the scroll view, since these are not null-checked.
    m_kakakuMenu->setEnabled(false);
    m_panelMenu->setEnabled(false);
    m_kakakuScrollView->setEnabled(false);
    m_loadingLayer->setVisible(true);
}

void KakinLayer::closeTapped()
{
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    // The delegate goes back to the shop, so later store answers, such as transactions sent again,
    // still reach a listener. With no shop it is cleared instead.
    if (ShopScene* shop = ShopScene::getInstance())
        InAppManager::setDelegate(shop);
    else
        InappPurchase::forgetDelegate(this);
    removeFromParentAndCleanup(true);
}

void KakinLayer::purchased(const std::string&)
{
    // The gold is credited and saved already; a shop underneath shows it.
    GSUtilSound::getInstance()->playSE("Sound_Cash", false, 0.2f);
    if (ShopScene* shop = ShopScene::getInstance())
        shop->showSavedMoney();
    // Clearing the marker and unlocking restores the controls, with button states re-checked
    // against the new money.
    m_selectTag = -1;
    unlock();
}

void KakinLayer::canceled()
{
    // A failed or refused purchase just returns the panel to its usable state.
    m_selectTag = -1;
    unlock();
}

void KakinLayer::loadDone()
{
    // Runs the loader directly, so a new price list refreshes the labels and unlocks the panel.
    onLoadKakaku(0.0f);
}

void KakinLayer::priceListLoaded(const std::string&)
{
    // The text is ignored; prices are read from the saved cache instead.
    loadDone();
}
