/*
 * Builds a centred popup panel for one item: its name and description from the item table stacked
 * down from the panel's top, a fixed picture below them, and a use button near the foot.
 * init(void*) reads the item number, registers a swallowing touch listener and calls setup.
 * onEnter then lifts the panel above the host's footer when needed. In the tutorial, a tap on the
 * button disables it and hands control to the popup openers.
 */
#include "game/screens/aquarium/ItemUseLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"
#include "game/data/ItemStockInfoDM.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/PopupOpeners.h"

#include <new>

namespace
{
// The tutorial always shows this picture, whatever the item.
const char* const kPicture = "item_icon_202";

// Uses the heavy font with a 1-pixel black outline; returns null when the label can't be made, and
// callers skip that label.
engine::Label* itemUseLabel(const std::string& text, float size)
{
    engine::Label* label = engine::Label::createWithTTF(text, GameFonts::kHeavy, size);
    if (label)
        label->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
    return label;
}
} // namespace

ItemUseLayer* ItemUseLayer::create(void* data)
{
    auto* layer = new (std::nothrow) ItemUseLayer();
    return engine::finishCreate(layer, layer && layer->init(data));
}

ItemUseLayer::~ItemUseLayer() = default;

bool ItemUseLayer::init()
{
    return Layer::init();
}

// The data pointer is read as an int, so it must point to one; a null pointer fails init before
// anything is built.
bool ItemUseLayer::init(void* data)
{
    if (!data)
    {
        engine::logError("ItemUseLayer: no item number given");
        return false;
    }
    if (!Layer::init())
        return false;
    LayerInput::listenToTouches(this, LayerInput::Touches::Swallow);
    m_itemId = *static_cast<int*>(data);
    setup();
    return true;
}

// Claiming every touch lets the swallowing listener keep all of them from the layers below.
bool ItemUseLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

void ItemUseLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void ItemUseLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void ItemUseLayer::onEnter()
{
    Layer::onEnter();
    if (!m_bgSprite)
        return;
    // The popup covers the screen at rest, so its space is the screen's. The panel's foot keeps clear of the
    // footer's tabs.
    const engine::Rect box = m_bgSprite->getBoundingBox();
    // The panel's height and centre go to keepAbove along with the footer's top; when it reports a
    // move, the panel shifts by the new centre minus the old one.
    const LayoutFit::Result out = LayoutFit::keepAbove({box.size.height, box.getMidY()}, m_hostBands.footerTop);
    if (out.moved)
        m_bgSprite->setPositionY(m_bgSprite->getPositionY() + out.centre - box.getMidY());
}

void ItemUseLayer::setup()
{
    m_itemStockInfoDM.reset(ItemStockInfoDM::create());

    const engine::Size& win = engine::Director::getInstance()->getWinSize();
    m_bgSprite = engine::Sprite::create("pop_bg_sho.png");
    if (!m_bgSprite)
    {
        engine::logWarning("ItemUseLayer: no panel image \"pop_bg_sho.png\"");
        // An empty sprite stands in so the menu, labels and picture still have a parent.
        m_bgSprite = engine::Sprite::create();
    }
    m_bgSprite->setPosition(engine::Vec2(win.width / 2.0f, win.height / 2.0f));
    addChild(m_bgSprite);
    const engine::Size panel = m_bgSprite->getContentSize();

    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName("btn_tukau.png");
    engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName("btn_tukau.png");
    engine::MenuItemSprite* button = nullptr;
    if (normal && selected)
    {
        selected->setColor(engine::Color3B(166, 166, 166));
        button = engine::MenuItemSprite::create(normal, selected, [this](engine::Ref* sender) { yesTapped(sender); });
    }
    else
    {
        engine::logWarning("ItemUseLayer: no button frame \"btn_tukau.png\"");
    }
    // An empty menu keeps m_useMenu non-null when the button frame is missing.
    m_useMenu = button ? engine::Menu::create(button, nullptr) : engine::Menu::create();
    const float buttonHeight = button ? button->getContentSize().height : 0.0f;
    // The menu sits 1.2 button heights above the panel's bottom, or at the bottom when there is no
    // button.
    m_useMenu->setPosition(engine::Vec2(panel.width / 2.0f, buttonHeight * 1.2f));
    m_bgSprite->addChild(m_useMenu, 10);

    // A number without a row reads as an empty map: empty labels.
    engine::ValueMap row;
    if (ItemInfoDM* items = GameSettings::getInstance()->getItemInfoDM())
        row = items->getItemInfo(m_itemId);
    const auto text = [&row](const char* key)
    {
        auto it = row.find(key);
        return it == row.end() ? std::string() : it->second.asString();
    };

    // Labels stack down from the panel's top, each taking 1.1 of its own height: on a panel 200
    // high, a name 20 high lands at y 178.
    float y = panel.height;
    if (engine::Label* name = itemUseLabel(text("name"), 14))
    {
        y -= name->getContentSize().height * 1.1f;
        name->setPosition(engine::Vec2(panel.width / 2.0f, y));
        m_bgSprite->addChild(name);
    }
    if (engine::Label* description = itemUseLabel(text("description"), 10))
    {
        y -= description->getContentSize().height * 1.1f;
        description->setPosition(engine::Vec2(panel.width / 2.0f, y));
        m_bgSprite->addChild(description);
    }
    if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(kPicture))
    {
        // The picture's centre goes 0.6 of its height below the last label's position.
        picture->setPosition(engine::Vec2(panel.width / 2.0f, y - picture->getContentSize().height * 0.6f));
        m_bgSprite->addChild(picture);
    }
    else
    {
        engine::logWarning("ItemUseLayer: no picture frame \"item_icon_202\"");
    }
}

void ItemUseLayer::yesTapped(engine::Ref* sender)
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // The tap sound plays at any step; before tutorial step 1 the tap does nothing else.
    if (GameSettings::getInstance()->getTutorialStep() < 1)
        return;
    // A second tap must not repeat the tutorial step.
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender))
        item->setEnabled(false);
    PopupOpeners::get()->itemUseCloseTapped();
}
