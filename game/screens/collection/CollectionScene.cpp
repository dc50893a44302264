/*
 * Builds the collection hub layer: a white backdrop with a moving tiled pattern, a title, and a
 * vertical menu of three buttons whose tags pick the next screen. init turns on touch and key
 * listening and then calls setup, which lays everything out once. Each button's callback goes to
 * entryTapped, which plays a tap sound and fades to the gallery, the story list or the creature
 * screen. m_leaving is set by the first tap that matches a tag and is never cleared, so a layer
 * leaves at most once.
 */
#include "game/screens/collection/CollectionScene.h"

#include "engine/core/Create.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/EaseSineOut.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/ui/Menu.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/MoveTiledSprite.h"
#include "game/screens/ScreenFactory.h"
#include "game/screens/collection/CollectionWidgets.h"

#include <new>

namespace
{

const char* const kSceneName = "CollectionScene";

} // namespace

engine::Scene* CollectionScene::createScene()
{
    return ScreenFactory::createScene<CollectionScene>();
}

CollectionScene* CollectionScene::create()
{
    auto* layer = new (std::nothrow) CollectionScene();
    return engine::finishCreate(layer, layer && layer->init());
}

CollectionScene::~CollectionScene() = default;

bool CollectionScene::init()
{
    if (!engine::Layer::init())
        return false;
    setName(kSceneName);
    LayerInput::listenToTouches(this);
    LayerInput::listenToKeys(this);
    setup();
    // Passes this screen's name to GSUtil once for each layer that is built.
    GSUtil::getInstance()->sendScreenName("收藏画面");
    return true;
}

void CollectionScene::setup()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    // Both backgrounds sit at z -100, under the title and menu at z 0. The tiles are added only
    // when MoveTiledSprite::create returns non-null.
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)), -100);
    if (MoveTiledSprite* tiles = MoveTiledSprite::create("patern.png", 0.25f, 315.0f))
        addChild(tiles, -100);

    engine::Sprite* title = CollectionWidgets::frameSprite("ttl_zukan.png", kSceneName);
    title->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    // Anchored at its left middle, so its top edge sits half its height less 6 points below the
    // window top. For example, a 60-point title has its top edge 24 points down.
    title->setPosition(engine::Vec2(10.0f, win.height - title->getContentSize().height + 6.0f));
    addChild(title, 0);

    auto tapped = [this](engine::Ref* sender) { entryTapped(sender); };
    engine::MenuItemSprite* heroine = CollectionWidgets::button("btn_antyan.png", tapped, kSceneName);
    heroine->setTag(kHeroineTag);
    engine::MenuItemSprite* story = CollectionWidgets::button("btn_story.png", tapped, kSceneName);
    story->setTag(kStoryTag);
    engine::MenuItemSprite* zukan = CollectionWidgets::button("btn_creature.png", tapped, kSceneName);
    zukan->setTag(kZukanTag);
    // The order of this list fixes both the vertical order and the slide-in order below: gallery
    // first, then story, then creatures.
    m_entryMenu = engine::Menu::create(heroine, story, zukan, nullptr);
    m_entryMenu->alignItemsVerticallyWithPadding(20.0f);
    // Centred across the window and raised 25 points above its middle.
    m_entryMenu->setPosition(engine::Vec2(win.width / 2.0f, win.height / 2.0f + 25.0f));
    addChild(m_entryMenu, 0);

    // Tells the footer component that this is tab 3, the hub's own tab.
    int tab = 3;
    addComponent(MenuComponent::create(&tab));

    // The buttons slide in from the right, a quarter second apart.
    const bool pad = GameSettings::getInstance()->getPadFlg();
    int k = 0;
    // k counts from 1, so the first button waits 0.25 s, the second 0.5 s and the third 0.75 s
    // before its 0.15 s slide.
    for (engine::Node* item : m_entryMenu->getChildren())
    {
        ++k;
        if (pad)
            item->setScale(0.9f);
        const float s = item->getScale();
        const engine::Vec2 aligned = item->getPosition();
        // Each item starts one scaled window width to the right of its aligned place, and the
        // MoveBy brings it back by exactly that distance.
        item->setPosition(engine::Vec2(aligned.x + win.width * s, aligned.y * s));
        item->runAction(engine::EaseSineOut::create(
            engine::Sequence::create(engine::DelayTime::create(k * 0.25f),
                                     engine::MoveBy::create(0.15f, engine::Vec2(-win.width * s, 0.0f)), nullptr)));
    }
}

// Returning true claims each touch that starts here. The moved and ended handlers then do nothing
// with it.
bool CollectionScene::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

void CollectionScene::onTouchMoved(engine::Touch*, engine::Event*) {}

void CollectionScene::onTouchEnded(engine::Touch*, engine::Event*) {}

void CollectionScene::onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event*)
{
    if (keyCode == engine::EventKeyboard::KeyCode::KEY_BACK)
        GSUtilScreens::getInstance()->onBackKey();
}

void CollectionScene::entryTapped(engine::Ref* sender)
{
    // Only a Node sender carries the tag that picks the screen, so any other sender is ignored.
    auto* item = dynamic_cast<engine::Node*>(sender);
    // A second tap during the fade would start a second scene change.
    if (!item || m_leaving)
        return;
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // A tag outside the three constants leaves m_leaving false, so a later tap still works.
    switch (item->getTag())
    {
    case kHeroineTag:
        m_leaving = true;
        CollectionWidgets::fadeTo("CollectionAnSwipeLayer");
        break;
    case kStoryTag:
        m_leaving = true;
        // From the hub the list always opens at its top.
        GameSettings::getInstance()->setStoryListOffsetY(1.0f);
        CollectionWidgets::fadeTo("CollectionStoryLayer");
        break;
    case kZukanTag:
        m_leaving = true;
        CollectionWidgets::fadeTo("CollectionZukan");
        break;
    default:
        break;
    }
}
