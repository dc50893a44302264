/*
 * Builds a full-window popup that claims every touch, shows the bought or levelled aquarium's
 * picture and name, and hands the OK tap back to whichever opener is live. The opener is found at
 * each use: the level-up screen's instance when there is one, otherwise the shop registered
 * through setLiveShop. setup reads the same order for the aquarium number, the spinning rays and
 * the wording, and closeTapped sends the close to the same opener.
 */
#include "game/screens/aquarium/AquariumLevelupLayer.h"

#include "engine/core/Create.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateBy.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/AquariumInfoDM.h"
#include "game/screens/LabWidgets.h"
#include "game/screens/LayerInput.h"
#include "game/screens/aquarium/LevelupLayer.h"

using engine::Vec2;

namespace
{

// Not owned; per setLiveShop's contract it holds null whenever no shop is on stage. Read by setup
// and closeTapped.
AquariumLevelupLayer::Shop* s_shop = nullptr;

} // namespace

void AquariumLevelupLayer::setLiveShop(Shop* shop)
{
    s_shop = shop;
}

AquariumLevelupLayer* AquariumLevelupLayer::create(const engine::Node* openerTitle)
{
    // init runs first so the base layer exists before setup fills it; openerTitle is captured as a
    // pointer and read only during this call.
    return engine::finishCreate(new (std::nothrow) AquariumLevelupLayer(),
                                [openerTitle](AquariumLevelupLayer* made)
                                {
                                    if (!made->init())
                                        return false;
                                    made->setup(openerTitle);
                                    return true;
                                });
}

bool AquariumLevelupLayer::init()
{
    if (!engine::Layer::init())
        return false;
    setName("AquariumLevelupLayer");
    // Claims every touch that begins without swallowing it: the openers keep
    // their own menus disabled meanwhile.
    LayerInput::listenToTouches(this);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // A transparent, window-sized layer that holds the rays and the picture.
    m_baseLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, win.height);
    addChild(m_baseLayer);
    return true;
}

bool AquariumLevelupLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    // Returning true claims every touch that begins; the moved and ended handlers do nothing.
    return true;
}

void AquariumLevelupLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void AquariumLevelupLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void AquariumLevelupLayer::setup(const engine::Node* openerTitle)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    LevelupLayer* levelup = LevelupLayer::getInstance();
    // Level-up screen first, then the shop's selected aquarium, else 0; aquarium 3, for example,
    // picks the frame "Aquarium103.png" below.
    const int aquarium = levelup ? levelup->getAquariumNo() : s_shop ? s_shop->getSelectId() : 0;
    // Rays and picture share one centre, 50 points above the window's middle.
    const Vec2 centre(win.width / 2.0f, win.height / 2.0f + 50.0f);

    if (levelup)
    {
        // Rays only for a level-up, turning a full circle every 5 seconds without end.
        if (engine::Sprite* rays = engine::Sprite::create("ray.png"))
        {
            rays->setPosition(centre);
            m_baseLayer->addChild(rays);
            rays->runAction(engine::RepeatForever::create(engine::RotateBy::create(5.0f, 360.0f)));
        }
    }
    if (engine::Sprite* picture =
            engine::Sprite::createWithSpriteFrameName(engine::StringUtils::format("Aquarium10%d.png", aquarium)))
    {
        picture->setPosition(centre);
        // z order 1 keeps the picture over the rays, which were added at the default order.
        m_baseLayer->addChild(picture, 1);
    }
    if (openerTitle)
    {
        if (engine::Sprite* caption = engine::Sprite::createWithSpriteFrameName("levelup.png"))
        {
            // The caption stands under the opener's title by 1.2 times its own height, centred
            // across the window; only the title's y is read.
            caption->setPosition(
                Vec2(win.width / 2.0f, openerTitle->getPositionY() - caption->getContentSize().height * 1.2f));
            addChild(caption);
        }
    }

    AquariumInfoDM* info = AquariumInfoDM::create();
    // An empty name when the info table cannot be made, so the line below still shows its wording.
    const std::string name = info ? info->getAquariumInfo(aquarium)["name"].asString() : std::string();
    // The level-up wording when the level-up screen is live, otherwise the purchase wording, each
    // with the name put in.
    const std::string text = levelup ? engine::StringUtils::format("%s的等级提升了!!", name.c_str())
                                     : engine::StringUtils::format("购买了%s!!", name.c_str());
    if (engine::Label* label = LabWidgets::outlinedLabel(text, 16, engine::Color4B(0, 0, 0, 255), 1))
    {
        label->setPosition(Vec2(win.width / 2.0f, 200.0f));
        addChild(label);
    }

    m_okMenu = engine::Menu::create();
    m_okMenu->setPosition(getPosition());
    m_okMenu->setContentSize(getContentSize());
    // The callback captures this; the menu is this layer's child, so the button never outlives the
    // layer.
    if (engine::MenuItemSprite* ok = LabWidgets::frameButton("btn_ok.png", [this](engine::Ref*) { closeTapped(); }))
    {
        ok->setPosition(Vec2(win.width / 2.0f, 150.0f));
        m_okMenu->addChild(ok);
    }
    addChild(m_okMenu);
}

void AquariumLevelupLayer::closeTapped()
{
    // Same order as setup: the level-up screen when live, else the shop; with neither, the tap
    // does nothing and the popup stays.
    if (LevelupLayer* levelup = LevelupLayer::getInstance())
        levelup->levelupPopupClosed();
    else if (s_shop)
        s_shop->popupClosed();
}
