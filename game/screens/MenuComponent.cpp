/*
 * Builds and drives the tab footer of the main screens. create reads the tab number, and the first
 * onEnter runs setup, which adds the bar background, the five-item menu and the banner sprite to
 * the owner layer. A tap goes to tabTapped, which either leaves through changeScreen or does the
 * current tab's own action. Leaving disables the menu first and defers the save and scene change
 * until after this frame's touches. findFor and measureBands locate the footer by walking up to
 * the nearest node carrying a component named "MenuComponent".
 */
#include "game/screens/MenuComponent.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/FooterTargets.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/ScreenRegistry.h"

#include <new>

namespace
{

// The banner strip spans y 0 to this height; the bar background and the menu are placed on top of
// it.
constexpr float kBannerHeight = 50.0f;
constexpr float kFadeSeconds = 0.5f;
constexpr int kZOrder = 10;

/// A sprite of the frame, or an empty one (logged) so the bar keeps its layout.
engine::Sprite* menuFrame(const std::string& frame)
{
    // A missing frame falls back to an empty sprite instead of null, so callers never test the
    // result.
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame))
        return sprite;
    engine::logWarning("MenuComponent: no sprite frame \"%s\"", frame.c_str());
    return engine::Sprite::create();
}

void playMenuTap()
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, GSUtilSound::kTapVolume);
}

void fadeTo(const std::string& screen)
{
    engine::Director* director = engine::Director::getInstance();
    // A tab leaves the whole stack: a screen pushed over another (the creature pages over the grid, the
    // profile over the gallery) would otherwise keep that one alive below, reachable by every later save-all.
    while (director->getSceneStackSize() > 1)
        director->popScene();
    engine::Scene* scene = ScreenRegistry::createScene(screen);
    director->replaceScene(engine::TransitionFade::create(kFadeSeconds, scene));
}

/// Runs `step` after the touch handling of this frame, at the end of its
/// scheduler update: saves never run inside a touch handler.
void afterTouches(std::function<void()> step)
{
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(step));
}

} // namespace

MenuComponent* MenuComponent::create(void* data)
{
    auto* component = new (std::nothrow) MenuComponent();
    // A failed allocation and a failed initWithData, null data included, both reach finishCreate
    // as failure.
    return engine::finishCreate(component, component && component->initWithData(data));
}

bool MenuComponent::init()
{
    if (!Component::init())
        return false;
    setName("MenuComponent");
    return true;
}

bool MenuComponent::initWithData(void* data)
{
    if (!init() || !data)
        return false;
    // data must point at an int. The value is copied, so the pointer need not outlive create.
    m_tabNo = *static_cast<const int*>(data);
    return true;
}

void MenuComponent::onEnter()
{
    Component::onEnter();
    // Guarded so that a layer entering the stage again does not get a second bar added.
    if (m_setupFlg)
        return;
    m_setupFlg = true;
    setup();
}

void MenuComponent::update(float) {}

const char* MenuComponent::targetOf(int tab)
{
    static const char* const targets[] = {"GirlScene", "LabScene", "CollectionScene", "ShopScene", "SettingLayer"};
    return tab >= 1 && tab <= 5 ? targets[tab - 1] : "";
}

void MenuComponent::setup()
{
    engine::Node* owner = getOwner();
    if (!owner)
        return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    engine::MenuItemSprite* items[5] = {};
    for (int tab = 1; tab <= 5; ++tab)
    {
        const std::string frame =
            engine::StringUtils::format(tab == m_tabNo ? "navi_on_%02d.png" : "navi_off_%02d.png", tab);
        engine::Sprite* selected = menuFrame(frame);
        selected->setColor(engine::Color3B(166, 166, 166));
        engine::Sprite* normal = menuFrame(frame);
        items[tab - 1] =
            engine::MenuItemSprite::create(normal, selected, [this, tab](engine::Ref*) { tabTapped(tab); });
        if (tab == 3)
        {
            m_newMark = menuFrame("ing_new.png");
            const engine::Size item = items[2]->getContentSize();
            const engine::Size badge = m_newMark->getContentSize();
            // x sits half a badge width in from the item's right edge, and y one badge height
            // below its top.
            m_newMark->setPosition(engine::Vec2(item.width - badge.width / 2.0f, item.height - badge.height));
            items[2]->addChild(m_newMark);
            m_newMark->setVisible(false);
        }
    }
    m_naviHeight = items[4]->getContentSize().height;

    m_naviBg = menuFrame("navibg.png");
    m_naviBg->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_naviBg->setPosition(engine::Vec2(win.width / 2.0f, kBannerHeight));
    owner->addChild(m_naviBg, kZOrder);

    m_menu = engine::Menu::create(items[0], items[1], items[2], items[3], items[4], nullptr);
    m_menu->alignItemsHorizontallyWithPadding(0.0f);
    // The menu is centred half a tab height above kBannerHeight, so tabs of that height stand on
    // the banner strip's top, where the bar background's foot is anchored too.
    m_menu->setPosition(engine::Vec2(win.width / 2.0f, items[3]->getContentSize().height / 2.0f + kBannerHeight));
    m_menuPosY = m_menu->getPositionY();
    owner->addChild(m_menu, kZOrder);

    m_bannerAd = engine::Sprite::create("bannerAd.png");
    if (!m_bannerAd)
    {
        engine::logWarning("MenuComponent: no image \"bannerAd.png\"");
        m_bannerAd = engine::Sprite::create();
    }
    m_bannerAd->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_bannerAd->setPosition(engine::Vec2(win.width / 2.0f, 0.0f));
    owner->addChild(m_bannerAd, kZOrder);
}

MenuComponent* MenuComponent::findFor(const engine::Node* node)
{
    // Walks from node up through its parents. The first node whose "MenuComponent" component casts
    // to this type wins.
    for (; node; node = node->getParent())
    {
        if (auto* footer = dynamic_cast<MenuComponent*>(node->getComponent("MenuComponent")))
            return footer;
    }
    return nullptr;
}

ScreenBands MenuComponent::measureBands(const engine::Node* screen, float topRowBottom)
{
    ScreenBands bands = ScreenBands::window(topRowBottom);
    const MenuComponent* footer = findFor(screen);
    if (const engine::Node* owner = footer ? footer->getOwner() : nullptr)
    {
        // Bar and banner tops are in the owner's space, so they are converted to world y before
        // going into the bands. With no footer, the window's bands stand unchanged.
        bands.footerTop = owner->convertToWorldSpace(engine::Vec2(0.0f, footer->getBarTop())).y;
        bands.bannerTop = owner->convertToWorldSpace(engine::Vec2(0.0f, footer->getBannerTop())).y;
    }
    return bands;
}

float MenuComponent::getBarTop() const
{
    return m_naviBg ? m_naviBg->getBoundingBox().getMaxY() : 0.0f;
}

float MenuComponent::getBannerTop() const
{
    // With the background anchored at its foot, this equals kBannerHeight unless the sprite has
    // been moved or scaled.
    return m_naviBg ? m_naviBg->getBoundingBox().getMinY() : 0.0f;
}

void MenuComponent::tabTapped(int tab)
{
    FooterTargets* targets = FooterTargets::get();
    // A different tab always leaves; the switch below handles a tap on the tab already shown.
    if (tab != m_tabNo)
    {
        changeScreen(tab);
        return;
    }
    switch (tab)
    {
    case 2:
        // Tab 2 tapped again leaves for the lab screen, save included, only while the aquarium is
        // on stage. Tab 1 tapped again does nothing.
        if (targets->isAquariumOnStage())
            changeScreen(tab);
        break;
    case 3:
        if (!targets->isCollectionHubOnStage())
        {
            // Back to the hub from one of its sub-screens: no save, no counter.
            m_menu->setEnabled(false);
            playMenuTap();
            afterTouches([] { fadeTo(targetOf(3)); });
        }
        break;
    case 4:
        countShopTap();
        break;
    case 5:
        if (targets->isSettingCreditsShown())
            targets->showSettingTop();
        break;
    default:
        break;
    }
}

void MenuComponent::changeScreen(int tab)
{
    // The screen is leaving: a second tap before the fade starts would save
    // and count the change twice.
    m_menu->setEnabled(false);
    // Tabs 1 and 2 sound at once; tabs 3 to 5 sound inside the deferred step, after save-all.
    if (tab <= 2)
        playMenuTap();
    afterTouches(
        [tab]
        {
            GSUtil* util = GSUtil::getInstance();
            GSUtilScreens::getInstance()->saveAll();
            if (tab >= 3)
                playMenuTap();
            fadeTo(targetOf(tab));
            // The tab popup check runs only when the tutorial step reads -1.
            if (GameSettings::getInstance()->getTutorialStep() == -1)
                util->checkTabPopup();
        });
}

void MenuComponent::countShopTap()
{
    GameSettings* settings = GameSettings::getInstance();
    if (settings->getYoyaku10Flg())
        return;
    // Each tap of the shop tab while on the shop counts, and the count starts at 0 with each new
    // footer. Taps 1 to 9 see 0 to 8 and return; the tenth sees 9 and grants. Once the flag is
    // set, taps stop counting.
    if (m_tapCnt++ < 9)
        return;
    settings->setYoyaku10Flg(true);
    FooterTargets::get()->grantShopYoyakuBonus();
    // The flag and the gold go to disk together, so the grant is neither lost
    // nor given twice by a later kill.
    afterTouches([] { GameSettings::getInstance()->save(); });
}
