/*
 * Builds the settings screen: a page of three sound and notification switches and two buttons, and
 * a credits page that slides in from the right. Both pages are laid out in init as window-sized
 * transparent panels plus a ScrollMenu of their buttons. onEnter, after the bands are measured,
 * wraps each one in a vertical scroll view through makeView. makeView uses pageExtent and fitPage
 * to size the view and the page so that the view's edges fall in gaps between items, and to show a
 * scroll bar when the page is longer than the view. Each switch writes its setting to GameSettings
 * and queues a save for the next scheduler step.
 */
#include "game/screens/collection/SettingLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemToggle.h"
#include "engine/ui/ScrollViewBar.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/FadeToVolumeOfBGM.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/MoveTiledSprite.h"
#include "game/screens/ScreenFactory.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/collection/CollectionWidgets.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

const char* const kSettingLayerName = "SettingLayer";
/// Room kept under a page's last button, points.
constexpr float kPageMargin = 10.0f;
// From the window's right edge to the scroll bar's middle.
constexpr float kBarMargin = 8.0f;

// Credit data supplied with the release.
const char* const kCreditRoles[] = {"制作人", "程序员", "美工"};
// Parallel to kCreditRoles: entry i's name goes under role i.
const char* const kCreditNames[] = {"Aquarium Team", "Aquarium Team", "Aquarium Team"};
const char* const kEngineName = "Aquarium Engine";
// Credit lines, in label heights: from a line to the one under it, and from one entry's role to the next.
const float kCreditLineGap = 1.1f;
// Both gaps are multiples of a label's height. With 20-point labels, role 1 stands 20 + 44 points
// under the panel's top, and its name 22 points under the role.
const float kCreditEntryLines = 2.2f;

engine::Label* outlinedLabel(const std::string& text, const engine::Color4B& colour)
{
    engine::Label* label = CollectionWidgets::label(text, 16.0f, kSettingLayerName);
    label->setTextColor(colour);
    label->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
    return label;
}

engine::MenuItemSprite* settingButton(const std::string& frame, const engine::MenuItemSprite::Callback& callback)
{
    return CollectionWidgets::button(frame, callback, kSettingLayerName);
}

engine::MenuItemToggle* soundSwitch(const engine::MenuItemSprite::Callback& callback, bool on)
{
    engine::MenuItemToggle* toggle =
        CollectionWidgets::toggle("btn_soundoff.png", "btn_soundon.png", callback, kSettingLayerName);
    // Index 1 is the "on" image and index 0 the "off" one, matching isOn.
    toggle->setSelectedIndex(on ? 1 : 0);
    return toggle;
}

bool isOn(engine::Ref* sender)
{
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
    // A sender that is not a toggle counts as off.
    return toggle && toggle->getSelectedIndex() != 0;
}

} // namespace

engine::Scene* SettingLayer::createScene()
{
    return ScreenFactory::createScene<SettingLayer>();
}

SettingLayer* SettingLayer::create()
{
    auto* layer = new (std::nothrow) SettingLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

SettingLayer::~SettingLayer()
{
    engine::logDebug("settinglayer_releae");
}

bool SettingLayer::init()
{
    if (!engine::Layer::init())
        return false;
    setName("SettingLayer");
    // Only keys are listened to here; touches on the pages go to their scroll views and menus.
    LayerInput::listenToKeys(this);
    setup();
    GSUtil::getInstance()->sendScreenName("设定画面");
    return true;
}

void SettingLayer::setup()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    GameSettings* settings = GameSettings::getInstance();

    addChild(engine::LayerColor::create(engine::Color4B(35, 143, 221, 255)), -100);
    // The tiles are skipped when they cannot be made; the blue layer behind them remains.
    if (MoveTiledSprite* tiles = MoveTiledSprite::createWithFrame("UI.png", "bg_setting.png", 0.25f, 315.0f))
        addChild(tiles, -100);

    m_titleSprite = CollectionWidgets::title("ttl_setting.png", kSettingLayerName);
    const float titleY = m_titleSprite->getPositionY();
    addChild(m_titleSprite);

    // The back button returns from credits to the settings page; it stays hidden until the credits
    // have slid in.
    m_backItem = settingButton("btn_back.png", [this](engine::Ref*) { showSettingTop(); });
    m_backItem->setPosition(engine::Vec2(win.width - m_backItem->getContentSize().width * 0.8f, titleY - 2.0f));
    m_backItem->setVisible(false);
    engine::Menu* backMenu = CollectionWidgets::windowMenu();
    backMenu->addChild(m_backItem);
    addChild(backMenu, 1);

    m_dimLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120));
    m_dimLayer->setVisible(false);
    addChild(m_dimLayer, 100);
    // Not added to the layer here: makeView adds it to its scroll view in onEnter.
    m_settingPanel = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, win.height);

    int tab = 5;
    addComponent(MenuComponent::create(&tab));

    engine::Sprite* box = CollectionWidgets::imageSprite("bg_sound_setting.png", kSettingLayerName);
    const engine::Size panel = m_settingPanel->getContentSize();
    const engine::Size boxSize = box->getContentSize();
    // The box's top edge is at the panel's top.
    box->setPosition(engine::Vec2(panel.width / 2.0f, panel.height - boxSize.height / 2.0f));
    m_settingPanel->addChild(box);
    const char* const names[] = {"BGM", "SE", "通知"};
    const float offsets[] = {50.0f, -10.0f, -70.0f};
    for (int i = 0; i < 3; ++i)
    {
        engine::Label* label = outlinedLabel(names[i], engine::Color4B::YELLOW);
        label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        // Label offsets are measured from the box's centre, in the box's coordinates; the switches
        // below use panel coordinates around the box's centre instead.
        label->setPosition(engine::Vec2(30.0f, boxSize.height / 2.0f + offsets[i]));
        box->addChild(label);
    }

    const float boxY = box->getPositionY();
    m_bgmToggle = soundSwitch([this](engine::Ref* sender) { bgmTapped(sender); }, settings->getBGMSound());
    const engine::Size switchSize = m_bgmToggle->getContentSize();
    const float switchX = win.width - switchSize.width * 0.94f;
    // The switches stand 1.5 switch heights apart, the middle one level with the box's centre.
    m_bgmToggle->setPosition(engine::Vec2(switchX, boxY + switchSize.height * 1.5f));
    m_seToggle = soundSwitch([this](engine::Ref* sender) { seTapped(sender); }, settings->getSESound());
    m_seToggle->setPosition(engine::Vec2(switchX, boxY));
    m_notificationToggle =
        soundSwitch([this](engine::Ref* sender) { notificationTapped(sender); }, settings->getNotification());
    m_notificationToggle->setPosition(engine::Vec2(switchX, boxY - switchSize.height * 1.5f));

    m_recommendItem = settingButton("btn_fovapp.png", [this](engine::Ref* sender) { recommendTapped(sender); });
    const float recommendHeight = m_recommendItem->getContentSize().height;
    // The recommend button sits one of its own heights below the box's bottom edge, and the credit
    // button under it.
    const float recommendY = boxY - boxSize.height / 2.0f - recommendHeight;
    m_recommendItem->setPosition(engine::Vec2(win.width / 2.0f, recommendY));
    m_creditItem = settingButton("btn_gotosttaf.png", [this](engine::Ref* sender) { creditTapped(sender); });
    m_creditItem->setPosition(
        engine::Vec2(win.width / 2.0f, recommendY - recommendHeight - m_creditItem->getContentSize().height / 2.0f));

    engine::Vector<engine::MenuItem*> items;
    for (engine::MenuItem* item : std::initializer_list<engine::MenuItem*>{
             m_bgmToggle, m_seToggle, m_notificationToggle, m_recommendItem, m_creditItem})
        items.pushBack(item);
    m_settingMenu = ScrollMenu::createWithArray(items);
    // The menu covers the layer, so its items share the panel's coordinates. fitPage later moves
    // the children of both by the same amount, which keeps them lined up.
    m_settingMenu->setPosition(getPosition());
    m_settingMenu->setContentSize(getContentSize());

    setupCredits();
}

void SettingLayer::setupCredits()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_creditPanel = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, win.height);
    const float panelHeight = m_creditPanel->getContentSize().height;
    // Each name stands a little more than one line under its role, and each entry a little more than two lines
    // under the one before: closer, the centred lines of the same size run into each other.
    float nameY = panelHeight;
    // nameY ends at the last name's height, which is where the homepage button is placed from.
    for (int i = 0; i < 3; ++i)
    {
        engine::Label* role = outlinedLabel(kCreditRoles[i], engine::Color4B::WHITE);
        const float roleHeight = role->getContentSize().height;
        const float roleY = panelHeight - roleHeight - i * kCreditEntryLines * roleHeight;
        role->setPosition(engine::Vec2(win.width / 2.0f, roleY));
        m_creditPanel->addChild(role);
        engine::Label* name = outlinedLabel(kCreditNames[i], engine::Color4B::YELLOW);
        nameY = roleY - kCreditLineGap * name->getContentSize().height;
        name->setPosition(engine::Vec2(win.width / 2.0f, nameY));
        m_creditPanel->addChild(name);
    }

    m_homepageItem = settingButton("btn_gotoHP.png", [this](engine::Ref* sender) { homepageTapped(sender); });
    const float buttonHeight = m_homepageItem->getContentSize().height;
    // One button height under the last name, and "Powerd by" one more button height under that.
    const float buttonY = nameY - buttonHeight;
    m_homepageItem->setPosition(engine::Vec2(win.width / 2.0f, buttonY));

    engine::Label* poweredBy = outlinedLabel("Powerd by", engine::Color4B::WHITE);
    const float poweredY = buttonY - buttonHeight;
    poweredBy->setPosition(engine::Vec2(win.width / 2.0f, poweredY));
    m_creditPanel->addChild(poweredBy);
    engine::Label* engineName = outlinedLabel(kEngineName, engine::Color4B::YELLOW);
    engineName->setPosition(
        engine::Vec2(win.width / 2.0f, poweredY - kCreditLineGap * engineName->getContentSize().height));
    m_creditPanel->addChild(engineName);

    engine::Vector<engine::MenuItem*> items;
    items.pushBack(m_homepageItem);
    m_creditMenu = ScrollMenu::createWithArray(items);
    m_creditMenu->setPosition(getPosition());
    m_creditMenu->setContentSize(getContentSize());
}

ScrollViewEx* SettingLayer::makeView(ScrollMenu* menu, engine::LayerColor* panel, float x)
{
    // The default top of the page is 50 points under the title's centre.
    float top = m_titleSprite->getPositionY() - 50.0f;
    // The page ends on the footer's top edge (over the banner on short screens): nothing it holds hides under
    // the footer.
    const float footerTop = m_bands.footerTop;
    // Where the page is taller than that room, it starts right under the title row instead, so that what fits
    // (on the tablet, the first button under the sound box) shows at rest rather than an empty band.
    if (pageExtent(menu, panel) > top - footerTop)
        top = std::max(top, m_bands.topRowBottom - kPageMargin / 2.0f);
    // The room is clamped to at least 1 point, so a footer that reaches the top cannot give a zero
    // or negative height.
    const PageFit fit = fitPage(menu, panel, std::max(1.0f, top - footerTop));
    ScrollViewEx* view = ScrollViewEx::create(menu);
    view->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    view->setPosition(engine::Vec2(x, top));
    view->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    view->setBounceEnabled(true);
    view->setContentSize(engine::Size(panel->getContentSize().width, fit.view));
    // fitPage has already resized the panel, so the inner container matches the page's fitted
    // height.
    view->setInnerContainerSize(panel->getContentSize());
    view->addChild(panel);
    // A bar that stays shows that the page goes on below the fold.
    view->setScrollBarEnabled(fit.scrolls);
    if (fit.scrolls)
    {
        view->setScrollBarAutoHideEnabled(false);
        // In the margin beside the sound box, not on its rim.
        if (engine::ui::ScrollViewBar* bar = view->getVerticalScrollBar())
            bar->setPositionFromCorner(engine::Vec2(kBarMargin, bar->getPositionFromCorner().y));
    }
    addChild(view);
    // Views start scrolled to the page's top; the credit view is built at x equal to the window
    // width, off screen to the right.
    view->jumpToTop();
    return view;
}

float SettingLayer::pageExtent(ScrollMenu* menu, engine::LayerColor* panel)
{
    // The result is the depth of the lowest child's bottom edge under the panel's top, plus the
    // margin. With a panel 1000 tall and a lowest minY of 300, that is 710. It must run before
    // fitPage resizes the panel.
    const float height = panel->getContentSize().height;
    float extent = 0.0f;
    for (engine::Node* parent : {static_cast<engine::Node*>(panel), static_cast<engine::Node*>(menu)})
    {
        for (engine::Node* child : parent->getChildren())
            extent = std::max(extent, height - child->getBoundingBox().getMinY() + kPageMargin);
    }
    return extent;
}

SettingLayer::PageFit SettingLayer::fitPage(ScrollMenu* menu, engine::LayerColor* panel, float room)
{
    // What the page shows, as spans measured down from its top.
    const float height = panel->getContentSize().height;
    std::vector<std::pair<float, float>> spans;
    for (engine::Node* parent : {static_cast<engine::Node*>(panel), static_cast<engine::Node*>(menu)})
    {
        for (engine::Node* child : parent->getChildren())
        {
            const engine::Rect box = child->getBoundingBox();
            // Each span is (depth of top edge, depth of bottom edge), both measured from the
            // panel's top.
            spans.emplace_back(height - box.getMaxY(), height - box.getMinY());
        }
    }
    float extent = 0.0f;
    for (const auto& span : spans)
        extent = std::max(extent, span.second + kPageMargin);
    // A line of the page no picture or button crosses: the view's edges stop there, so none shows cut in two.
    auto free = [&spans](float at)
    {
        return std::none_of(spans.begin(), spans.end(),
                            [at](const std::pair<float, float>& span) { return span.first < at && at < span.second; });
    };
    std::vector<float> breaks;
    for (const auto& span : spans)
    {
        // Each candidate break is half a margin below some item's bottom. It is kept only if no
        // other item straddles it.
        if (free(span.second + kPageMargin / 2.0f))
            breaks.push_back(span.second + kPageMargin / 2.0f);
    }
    std::sort(breaks.begin(), breaks.end());

    PageFit fit;
    fit.view = room;
    // A page that fits is stretched to the room and does not scroll; with no children, the extent
    // is 0 and the page equals the room.
    float pageHeight = std::max(room, extent);
    if (extent > room)
    {
        // The view ends at the last break that fits; at the scroll's end its top stands at the first break that
        // brings the page's foot into it.
        for (float at : breaks)
        {
            if (at <= room)
                fit.view = at;
        }
        // Example: room 400, spans [0,200], [210,300] and [320,500], extent 510, breaks 205, 305
        // and 505. The view becomes 305. The smallest break of at least 510 - 305 = 205 is 205, so
        // the page is 510 tall. When no break fits the room, the view stays at the full room.
        float end = extent - fit.view;
        for (auto at = breaks.rbegin(); at != breaks.rend(); ++at)
        {
            if (*at >= extent - fit.view)
                end = *at;
        }
        pageHeight = fit.view + end;
        fit.scrolls = true;
    }
    // The page keeps its top where it was: its content moves down with its new foot.
    const float shift = pageHeight - height;
    panel->setContentSize(engine::Size(panel->getContentSize().width, pageHeight));
    for (engine::Node* parent : {static_cast<engine::Node*>(panel), static_cast<engine::Node*>(menu)})
    {
        for (engine::Node* child : parent->getChildren())
            child->setPositionY(child->getPositionY() + shift);
    }
    return fit;
}

void SettingLayer::onEnter()
{
    engine::Layer::onEnter();
    // Views are built once, on the first entry, because the bands need the footer's bar.
    if (m_builtFlg)
        return;
    m_builtFlg = true;
    // The footer builds its bar in its own first onEnter, which has run by now: its top is known.
    m_bands = MenuComponent::measureBands(this, CollectionWidgets::topRowBottom(m_titleSprite, m_backItem));
    m_settingView = makeView(m_settingMenu, m_settingPanel, 0.0f);
    m_creditView = makeView(m_creditMenu, m_creditPanel, engine::Director::getInstance()->getWinSize().width);
}

void SettingLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    // Runs each time an entering transition finishes, not only the first time.
    runAction(FadeToVolumeOfBGM::create(1.0f, 0.3f, false));
}

void SettingLayer::onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event*)
{
    if (keyCode != engine::EventKeyboard::KeyCode::KEY_BACK)
        return;
    GSUtilScreens::getInstance()->saveAll();
    GSUtilScreens::getInstance()->onBackKey();
}

bool SettingLayer::isCreditShown() const
{
    // True only while the settings view stands at exactly minus the window width, that is, after
    // its slide has finished; during a slide it is false.
    return m_settingView && m_settingView->getPositionX() == -engine::Director::getInstance()->getWinSize().width;
}

void SettingLayer::saveSoon()
{
    // Saves never run inside a touch handler; the next scheduler step comes before the frame is drawn.
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        [] { GameSettings::getInstance()->save(); });
}

void SettingLayer::bgmTapped(engine::Ref* sender)
{
    GameSettings* settings = GameSettings::getInstance();
    GSUtil* util = GSUtil::getInstance();
    GSUtilSound* sound = GSUtilSound::getInstance();
    if (isOn(sender))
    {
        settings->setBGMSound(true);
        sound->stopBGM();
        // With room type 0, the track number is written with two digits, so a choice of 1 gives
        // BGMGirl01.
        const std::string track = settings->getRoomType() == 0
                                      ? engine::StringUtils::format("BGMGirl%02d", util->randomChoice(1, 2))
                                      : std::string("BGMRoom");
        sound->playBGMDefaultVolume(track, true);
    }
    else
    {
        settings->setBGMSound(false);
        sound->pauseBGM();
    }
    saveSoon();
}

void SettingLayer::seTapped(engine::Ref* sender)
{
    GameSettings* settings = GameSettings::getInstance();
    if (isOn(sender))
    {
        settings->setSESound(true);
        // The tap sound is played only when effects are switched on.
        GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    }
    else
    {
        settings->setSESound(false);
    }
    saveSoon();
}

void SettingLayer::notificationTapped(engine::Ref* sender)
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    GameSettings::getInstance()->setNotification(isOn(sender));
    saveSoon();
}

void SettingLayer::recommendTapped(engine::Ref*)
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    GSUtil::getInstance()->openRecommendApps();
}

void SettingLayer::homepageTapped(engine::Ref*)
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    GSUtil::getInstance()->openMakerHomepage();
}

void SettingLayer::creditTapped(engine::Ref*)
{
    // Taps before onEnter has built the views do nothing.
    if (!m_settingView)
        return;
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    m_titleSprite->setSpriteFrame("ttl_sttafcredit.png");
    // The settings buttons are disabled while the credits are shown, and showSettingTop enables
    // them again.
    m_settingMenu->setEnabled(false);
    const float width = engine::Director::getInstance()->getWinSize().width;
    m_settingView->runAction(engine::MoveBy::create(0.25f, engine::Vec2(-width, 0.0f)));
    // The credit view is reset to the right edge first, so each slide starts off screen.
    m_creditView->setPosition(engine::Vec2(width, m_creditView->getPositionY()));
    m_creditView->runAction(engine::Sequence::create(engine::MoveBy::create(0.25f, engine::Vec2(-width, 0.0f)),
                                                     engine::CallFunc::create([this] { m_backItem->setVisible(true); }),
                                                     nullptr));
}

void SettingLayer::showSettingTop()
{
    if (!m_settingView)
        return;
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    m_titleSprite->setSpriteFrame("ttl_setting.png");
    m_settingMenu->setEnabled(true);
    m_backItem->setVisible(false);
    const float width = engine::Director::getInstance()->getWinSize().width;
    // Stopping both slides also drops the pending step that would show the back button. Both views
    // then snap back without animation.
    m_settingView->stopAllActions();
    m_creditView->stopAllActions();
    m_settingView->setPosition(engine::Vec2(0.0f, m_settingView->getPositionY()));
    m_creditView->setPosition(engine::Vec2(width, m_creditView->getPositionY()));
}
