/*
 * Builds a message popup from one integer type: kindOf sorts it into a notice, video offer,
 * aquarium, item or reward, and carried takes out the number it holds. init picks the panel image
 * and adds either yes and stop or a single OK. It places a picture above the buttons and the text
 * from textOf, then placePanel positions the panel, and onEnter places it again. Taps go to
 * yesTapped or noTapped, which ask PopupOpeners which screen is live, disable the buttons and hand
 * the closing to that screen. goToShop defers the save and the scene change to the engine thread's
 * queue.
 */
#include "game/screens/MessageLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/AquariumInfoDM.h"
#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/PopupOpeners.h"
#include "game/screens/ScreenRegistry.h"

#include <new>

namespace
{

// Used in place of the name when an item's row cannot be found.
const char* const kUnknownName = "？？？？";

enum class Kind
{
    Notice, // below 800
    Video,  // 800-899
    Tank,   // 900-999
    Item,   // 1000-1999
    Reward, // 2000 and above
};

// Thresholds are checked in rising order, so any negative type is a Notice. For example, 950 fails
// the tests against 800 and 900 and lands in Tank.
Kind kindOf(int type)
{
    if (type < 800)
        return Kind::Notice;
    if (type < 900)
        return Kind::Video;
    if (type < 1000)
        return Kind::Tank;
    if (type < 2000)
        return Kind::Item;
    return Kind::Reward;
}

/// The number a type carries (aquarium or item); -1 for the others.
int carried(int type)
{
    // For example, 912 gives 12, 1034 gives 34 and 2005 gives 5. Notices and videos give -1.
    switch (kindOf(type))
    {
    case Kind::Tank:
        return type % 900;
    case Kind::Item:
        return type % 1000;
    case Kind::Reward:
        return type % 2000;
    default:
        return -1;
    }
}

/// `pattern` with its first "%s" replaced by `name` as it stands.
std::string withName(const std::string& pattern, const std::string& name)
{
    // Only the first %s is replaced, and the name goes in verbatim, so a % inside it is not read
    // as a format. A pattern without %s comes back unchanged.
    const size_t at = pattern.find("%s");
    return at == std::string::npos ? pattern : pattern.substr(0, at) + name + pattern.substr(at + 2);
}

engine::ValueMap itemRow(int id)
{
    // With no item table this gives an empty map, which every caller treats as no such item.
    ItemInfoDM* items = GameSettings::getInstance()->getItemInfoDM();
    return items ? items->getItemInfo(id) : engine::ValueMap();
}

std::string messageText(const engine::ValueMap& row, const char* key)
{
    // A missing key gives an empty string instead of failing.
    auto found = row.find(key);
    return found == row.end() ? std::string() : found->second.asString();
}

// Both button states use the same frame, and the selected one is greyed. If either frame is
// missing, both become empty sprites, so the button and its callback still exist.
engine::MenuItemSprite* messageButton(const char* frame, const std::function<void(engine::Ref*)>& callback)
{
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(frame);
    engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(frame);
    if (!normal || !selected)
    {
        engine::logWarning("MessageLayer: no sprite frame \"%s\"", frame);
        normal = engine::Sprite::create();
        selected = engine::Sprite::create();
    }
    selected->setColor(engine::Color3B(166, 166, 166));
    return engine::MenuItemSprite::create(normal, selected, callback);
}

void playMessageTap()
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, GSUtilSound::kTapVolume);
}

} // namespace

MessageLayer::MessageLayer() = default;

MessageLayer::~MessageLayer() = default;

// The short-circuit calls init only when allocation succeeded.
MessageLayer* MessageLayer::create(void* data)
{
    auto* layer = new (std::nothrow) MessageLayer();
    return engine::finishCreate(layer, layer && layer->init(data));
}

// Sets up only the base layer: no panel or buttons are built, so placePanel leaves everything
// alone.
bool MessageLayer::init()
{
    return Layer::init();
}

// Types 0-3 are fixed texts and are checked before any bucketing. Every other type goes by its
// kind, and notices 4-799 fall to the default empty string.
std::string MessageLayer::textOf(int type)
{
    switch (type)
    {
    case 0:
        return "\n放置太久，养成失败了……";
    case 1:
        return "读取动画广告失败，\n请隔天再试。";
    case 2:
        return "在推特发表获得新品种的消息，\n获得赠品吧！";
    case 3:
        return "在推特发表获得新语音的消息，\n获得赠品吧！";
    default:
        break;
    }
    const int n = carried(type);
    switch (kindOf(type))
    {
    case Kind::Video:
        return "观看动画能够提升\n进化的速度！\n不想试试吗？";
    case Kind::Tank:
    {
        // The aquarium table is created on each call. If creation fails, the name is empty and the
        // sentence simply lacks it.
        AquariumInfoDM* tanks = AquariumInfoDM::create();
        const std::string name = tanks ? messageText(tanks->getAquariumInfo(n), "name") : std::string();
        return withName("%s可以从商店中购买。\n要前往商店吗？", name);
    }
    case Kind::Item:
    {
        const engine::ValueMap row = itemRow(n);
        // A missing item is logged, and kUnknownName is shown instead of an empty name.
        if (row.empty())
            engine::logWarning("MessageLayer: no item %d for message %d", n, type);
        return withName("%s可以从商店中购买。\n要前往商店吗？", row.empty() ? kUnknownName : messageText(row, "name"));
    }
    case Kind::Reward:
    {
        const engine::ValueMap row = itemRow(n);
        // An unknown reward item gives no text at all, not a placeholder.
        return row.empty() ? std::string() : withName("发表奖励\n%sGET！", messageText(row, "name"));
    }
    default:
        return std::string();
    }
}

namespace
{

/// The panel of a message of `kind` (an empty sprite, logged, without its image).
engine::Sprite* makePanel(Kind kind, int type)
{
    // Notices get one background and all other kinds another. A missing image is logged and
    // replaced by an empty sprite so that layout can go on.
    engine::Sprite* panel = engine::Sprite::create(kind == Kind::Notice ? "bg_itemArea.png" : "pop_bg_sho.png");
    if (!panel)
    {
        engine::logWarning("MessageLayer: no panel image for message %d", type);
        panel = engine::Sprite::create();
    }
    return panel;
}

/// The sprite frame pictured in a message of `kind` carrying `n`; empty: none.
std::string pictureFrame(Kind kind, int n)
{
    // Videos show a fixed icon and tanks an aquarium image built from n. Items show the icon of
    // their row's shop_id, and rewards the icon numbered n itself. For example, 1034 looks up item
    // 34 and pictures item_icon_ plus its shop_id, while 2034 pictures item_icon_34.
    switch (kind)
    {
    case Kind::Video:
        return "item_icon_202";
    case Kind::Tank:
        return engine::StringUtils::format("Aquarium10%d.png", n);
    case Kind::Item:
    {
        const engine::ValueMap row = itemRow(n);
        return row.empty() ? std::string() : engine::StringUtils::format("item_icon_%d", row.at("shop_id").asInt());
    }
    case Kind::Reward:
        return engine::StringUtils::format("item_icon_%d", n);
    default:
        return std::string();
    }
}

/// The picture above the buttons, `first` being the leftmost one.
void addPicture(engine::Sprite* panel, const std::string& frame, const engine::MenuItemSprite* first, int n, int type)
{
    // Notices and unknown items give an empty frame, so no picture is added.
    if (frame.empty())
        return;
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
    if (!picture)
    {
        engine::logWarning("MessageLayer: no picture \"%s\" for message %d", frame.c_str(), type);
        return;
    }
    picture->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    picture->setScale(0.8f);
    // The picture stands two button heights above the first button's own y, 20 points higher when
    // n is 1. For example, a button at y 0 that is 40 high gives 80, or 100 for n == 1.
    const float y = first->getPositionY() + 2.0f * first->getContentSize().height + (n == 1 ? 20.0f : 0.0f);
    picture->setPosition(engine::Vec2(panel->getContentSize().width / 2.0f, y));
    panel->addChild(picture);
}

void addText(engine::Sprite* panel, int type)
{
    const engine::Size panelSize = panel->getContentSize();
    // If the font cannot be used, the panel is left without text and a warning is logged.
    engine::Label* label = engine::Label::createWithTTF(MessageLayer::textOf(type), GameFonts::kHeavy, 14.0f);
    if (!label)
    {
        engine::logWarning("MessageLayer: font \"%s\" cannot be used", GameFonts::kHeavy);
        return;
    }
    // The width is 95% of the panel and the label keeps its own height. Breaking without spaces
    // lets text with no spaces wrap at any character.
    label->setDimensions(panelSize.width * 0.95f, label->getDimensions().height);
    label->setLineBreakWithoutSpace(true);
    label->setAlignment(engine::TextHAlignment::CENTER, label->getVerticalAlignment());
    label->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
    label->setLineHeight(33.0f);
    label->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    // The label hangs from its top centre, 20 points below the panel's top edge, so lines run
    // downward.
    label->setPosition(engine::Vec2(panelSize.width / 2.0f, panelSize.height - 20.0f));
    panel->addChild(label);
}

} // namespace

bool MessageLayer::init(void* data)
{
    if (!Layer::init())
        return false;
    LayerInput::listenToTouches(this);
    // Null data gives type 0, the first fixed notice.
    m_msgType = data ? *static_cast<const int*>(data) : 0;

    const Kind kind = kindOf(m_msgType);
    const int n = carried(m_msgType);
    engine::Sprite* panel = makePanel(kind, m_msgType);
    // m_panel is set first because placePanel does nothing while it is null.
    m_panel = panel;
    // First placement; onEnter repeats it once the screen underneath is in place.
    placePanel();
    addChild(panel);
    // Only video, tank and item messages get yes and stop; notices and rewards get one OK.
    engine::MenuItemSprite* first = addButtons(panel, kind == Kind::Video || kind == Kind::Tank || kind == Kind::Item);
    // The picture's height is taken from the first button, so the buttons must exist before it is
    // added.
    addPicture(panel, pictureFrame(kind, n), first, n, m_msgType);
    addText(panel, m_msgType);
    return true;
}

void MessageLayer::onEnter()
{
    Layer::onEnter();
    // Only now is the screen it stands over known.
    placePanel();
}

void MessageLayer::placePanel()
{
    if (!m_panel)
        return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float height = m_panel->getContentSize().height;
    // Notices centre at 55% of the window height. Others centre 0.8 panel heights below the top: a
    // window 480 high and a panel 200 high give 320.
    const float centre = kindOf(m_msgType) == Kind::Notice ? win.height * 0.55f : win.height - height * 0.8f;
    // The panel's foot clears the tabs of the footer of the screen under it, where it has one.
    const float footerTop = MenuComponent::measureBands(this).footerTop;
    // x is always the window's middle; keepAbove decides the final centre from the height, the
    // intended centre and the footer's top.
    m_panel->setPosition(engine::Vec2(win.width / 2.0f, LayoutFit::keepAbove({height, centre}, footerTop).centre));
}

engine::MenuItemSprite* MessageLayer::addButtons(engine::Sprite* panel, bool yesAndStop)
{
    const engine::Size panelSize = panel->getContentSize();
    engine::MenuItemSprite* first = nullptr;
    if (yesAndStop)
    {
        // Yes leads to yesTapped and stop to noTapped; both lambdas capture this layer.
        first = messageButton("btn_yes.png", [this](engine::Ref* sender) { yesTapped(sender); });
        engine::MenuItemSprite* stop = messageButton("btn_stop.png", [this](engine::Ref* sender) { noTapped(sender); });
        m_buttons = engine::Menu::create(first, stop, nullptr);
        // The items are spaced 10 points apart around the menu's origin. The menu is centred on
        // the panel, 0.7 of a button height above its foot.
        m_buttons->alignItemsHorizontallyWithPadding(10.0f);
        m_buttons->setPosition(engine::Vec2(panelSize.width / 2.0f, first->getContentSize().height * 0.7f));
    }
    else
    {
        first = messageButton("btn_ok.png", [this](engine::Ref* sender) { yesTapped(sender); });
        // With one button, the item carries the position itself, and the menu copies this layer's
        // position and size.
        first->setPosition(engine::Vec2(panelSize.width / 2.0f, first->getContentSize().height * 0.7f));
        m_buttons = engine::Menu::create();
        m_buttons->setPosition(getPosition());
        m_buttons->setContentSize(getContentSize());
        m_buttons->addChild(first);
    }
    panel->addChild(m_buttons);
    return first;
}

bool MessageLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    // Claims no touch; taps reach the popup only through the button callbacks.
    return false;
}

void MessageLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void MessageLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void MessageLayer::goToShop()
{
    // After this frame's touches: the save never runs inside a touch handler,
    // and the shop is built while this popup (and its type) is still alive.
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        []
        {
            // The save runs before the scene is replaced, so the shop is built after everything is
            // saved.
            GSUtilScreens::getInstance()->saveAll();
            engine::Scene* shop = ScreenRegistry::createScene("ShopScene");
            engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, shop));
        });
}

void MessageLayer::yesTapped(engine::Ref*)
{
    // Checks run in order. On the aquarium a live rare effect wins, then type 1000 or above goes
    // to the shop, then videos start the ad, and anything else closes. The lab always goes to the
    // shop, then a voice event closes. With no match, the buttons stay enabled.
    playMessageTap();
    PopupOpeners* openers = PopupOpeners::get();
    std::function<void()> close;
    if (openers->isAquariumOnStage())
    {
        if (openers->isRareEffectOnStage())
            close = [openers] { openers->rareEffectPopupClosed(); };
        else if (m_msgType >= 1000)
            close = [this] { goToShop(); };
        else if (m_msgType >= 800 && m_msgType <= 899)
            close = [openers] { openers->aquariumStartVideoAd(); };
        else
            close = [openers] { openers->aquariumPopupClosed(); };
    }
    else if (openers->isLabOnStage())
        close = [this] { goToShop(); };
    else if (openers->isVoiceEventOnStage())
        close = [openers] { openers->voiceEventPopupClosed(); };
    if (!close)
        return;
    // Answered: a second tap before the opener removes the popup does nothing.
    m_buttons->setEnabled(false);
    // Runs last, after the buttons are disabled, so nothing here touches the menu once the opener
    // has acted.
    close();
}

void MessageLayer::noTapped(engine::Ref*)
{
    // The lab is checked before the item list and the aquarium, and the first live one gets the
    // closing. Any other screen leaves the popup open with enabled buttons.
    playMessageTap();
    PopupOpeners* openers = PopupOpeners::get();
    std::function<void()> close;
    if (openers->isLabOnStage())
        close = [openers] { openers->labPopupClosed(); };
    else if (openers->isItemListOnStage())
        close = [openers] { openers->itemListPopupClosed(); };
    else if (openers->isAquariumOnStage())
        close = [openers] { openers->aquariumPopupClosed(); };
    if (!close)
        return;
    m_buttons->setEnabled(false);
    close();
}
