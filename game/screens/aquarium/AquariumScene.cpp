/*
 * Runs the aquarium screen: creatures grow in one layer and, once hatched, become catchable ones
 * in another, while a per-frame update advances growth, handles death and evolution and orders the
 * catchables by depth. Touches hatch, show a growth-time bubble or catch; the item button and the
 * hold-to-mix button with its meter speed growth. Two scripted tutorials drive a Serifu line and a
 * TutorialBubble through the GameSettings tutorial step, which dispSerifu advances. Changes raise
 * m_checkpointDue, and an after-draw listener then writes one SaveStep of encyclopedia, tank and
 * payment; nothing is written while the step is 1 or more.
 */
#include "game/screens/aquarium/AquariumScene.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/Blink.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/CardinalSplineTo.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/EaseBackOut.h"
#include "engine/scene/actions/FadeIn.h"
#include "engine/scene/actions/FadeOut.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/scene/actions/Hide.h"
#include "engine/scene/actions/JumpBy.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/PointArray.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleBy.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/AquariumInfoDM.h"
#include "game/data/GSUtil.h"
#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/SaveStep.h"
#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidInfoDM.h"
#include "game/data/TrevanidLastInfoDM.h"
#include "game/data/TrevanidStateRecord.h"
#include "game/data/TutorialDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/NodeBox.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/Serifu.h"
#include "game/screens/aquarium/AquariumTutorialLayout.h"
#include "game/screens/aquarium/ItemLayer.h"
#include "game/screens/aquarium/ItemUseLayer.h"
#include "game/screens/aquarium/RareEffectLayer.h"
#include "game/screens/aquarium/Trevanid.h"

#include <algorithm>
#include <climits>

using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace
{

// Cap on the point total: addPoint clamps every sum to it.
constexpr int kMaxPoints = 999999;
// Cap on how many of one kind the encyclopedia counts as caught.
constexpr int kMaxCatches = 9999;
// Seconds of growth after which a creature whose row has no "death_time" dies.
constexpr int kDefaultDeathTime = 720;
// Catchable z orders only grow; past this they are shifted down together, keeping their order.
constexpr int kZOrderCeiling = 1 << 20;
// Tag of the guide ring added to a button or the meter's good zone, looked up again to hide it.
constexpr int kAquariumCircleTag = 100;
// The fixed egg laid while the tutorial step is 1 or more; kFirstEgg is laid otherwise.
constexpr int kTutorialEgg = 100;
constexpr int kFirstEgg = 101;
/// The count line ("饲养数" and the count) stands this far under the title plate's foot, centred; the row it
/// closes is the tank's top row.
constexpr float kCountLineDrop = 20.0f;
// How far a bobbing creature strays from its place, with a point for the spline's curve.
constexpr float kBobReach = 6.0f;
// startVideoAd polls for a ready video this often and gives up after kVideoWaitSeconds.
constexpr float kVideoPollSeconds = 1.0f;
constexpr float kVideoWaitSeconds = 10.0f;

engine::Size aquariumWinSize()
{
    return engine::Director::getInstance()->getWinSize();
}

// Presence only: several flags ("last", "second", "houchi_time") are told by the key existing,
// whatever its value.
bool hasAquariumKey(const ValueMap& map, const char* key)
{
    return map.find(key) != map.end();
}

// The points with GSUtil's digit formatting and "pt" after them.
std::string pointsText(int points)
{
    char digits[GSUtil::kFormatNumberBytes];
    GSUtil::formatNumber(points, digits);
    return engine::StringUtils::format("%spt", digits);
}

// Falls back to a plain system label with the same text, logging the missing font once, so callers
// always get a label.
engine::Label* aquariumLabel(const std::string& text, float size)
{
    engine::Label* label = engine::Label::createWithTTF(text, GameFonts::kHeavy, size);
    if (!label)
    {
        engine::logOnce("aquarium-font", engine::LogLevel::Warning, "AquariumScene: font %s is missing",
                        GameFonts::kHeavy);
        label = engine::Label::create();
        label->setString(text);
    }
    return label;
}

engine::Label* makeOutlinedLabel(const std::string& text, float size)
{
    engine::Label* label = aquariumLabel(text, size);
    label->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
    return label;
}

// An empty sprite stands in for a missing frame, so callers can position and parent the result
// without checking for null.
engine::Sprite* aquariumFrame(const std::string& name)
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
    if (!sprite)
    {
        engine::logWarning("AquariumScene: no frame \"%s\"", name.c_str());
        sprite = engine::Sprite::create();
    }
    return sprite;
}

// The pressed frame also serves as the disabled image.
engine::ui::Button* aquariumFrameButton(const std::string& normal, const std::string& pressed)
{
    return engine::ui::Button::create(normal, pressed, pressed, engine::ui::Widget::TextureResType::PLIST);
}

// "disp_time" is the seconds of growth so far, stored as text by "%f"; a missing key counts as 0.
float readDisp(const ValueMap& map)
{
    auto it = map.find("disp_time");
    return it == map.end() ? 0.0f : it->second.asFloat();
}

/// The size of frame `name`, or zero when there is none.
engine::Size frameSize(const std::string& name)
{
    const engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return frame ? frame->getOriginalSize() : engine::Size::ZERO;
}

engine::Sprite* imageSprite(const std::string& file)
{
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite)
    {
        engine::logWarning("AquariumScene: no image \"%s\"", file.c_str());
        sprite = engine::Sprite::create();
    }
    return sprite;
}

/// Pops `node` in, ending at the scale `rest`.
void pop(engine::Node* node, float rest = 1.0f)
{
    // Same pop as the tutorial bubble's: 0.8, 1.1, then rest times the resting scale, 0.07 s per
    // stage.
    node->setScale(0.8f * rest);
    node->runAction(engine::Sequence::create(engine::ScaleTo::create(0.07f, 1.1f * rest),
                                             engine::ScaleTo::create(0.07f, rest), nullptr));
}

/// Pops the hand and keeps it bobbing up and down around where it is.
void bob(engine::Node* hand)
{
    pop(hand);
    const Vec2 at = hand->getPosition();
    // Five points alternating 5 below and 5 above the hand, traced by a spline with tension 0 over
    // 5 s and repeated forever; the first stretch heads down.
    engine::PointArray* path = engine::PointArray::create(5);
    for (float dy : {-5.0f, 5.0f, -5.0f, 5.0f, -5.0f})
        path->addControlPoint(Vec2(at.x, at.y + dy));
    hand->runAction(engine::RepeatForever::create(engine::CardinalSplineTo::create(5.0f, path, 0.0f)));
}

/// A frame centred inside `parent`.
engine::Sprite* addCentred(engine::Node* parent, const std::string& frame, int tag)
{
    // Centred by the parent's content size, so the sprite is in the parent's local space and moves
    // with it.
    engine::Sprite* sprite = aquariumFrame(frame);
    const engine::Size size = parent->getContentSize();
    sprite->setPosition(Vec2(size.width / 2, size.height / 2));
    parent->addChild(sprite, 0, tag);
    return sprite;
}

/// A step of the tutorial script: the line, its bubble and whether it waits for a tap.
struct ScriptLine
{
    int step;
    int line;
    // Which bubble picture dispTutorialSerifu shows: 0 for the first tutorial's lines, 1 for the
    // mixing tutorial's.
    int bubble;
    // True when checkSerifu should blink the next mark once the line has been typed, asking for a
    // tap.
    bool nextMark;
};

// Steps 3 to 12 are the first tutorial, steps 50 to 54 the mixing one; dispSerifu looks up the
// current step here, and steps not listed show no line.
constexpr ScriptLine kScript[] = {
    {3, 103, 0, false}, {4, 104, 0, false}, {5, 105, 0, true},  {6, 106, 0, true},  {7, 107, 0, true},
    {8, 108, 0, true},  {9, 109, 0, false}, {10, 110, 0, true}, {11, 111, 0, true}, {12, 112, 0, false},
    {50, 300, 1, true}, {51, 301, 1, true}, {52, 302, 1, true}, {53, 303, 1, true}, {54, 304, 1, true},
};

} // namespace

// When the layer cannot be made the scene is returned empty.
engine::Scene* AquariumScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    AquariumScene* layer = create();
    if (layer)
        scene->addChild(layer);
    return scene;
}

AquariumScene* AquariumScene::create()
{
    // finishCreate receives the new screen together with whether it exists and its init succeeded.
    auto* screen = new (std::nothrow) AquariumScene();
    return engine::finishCreate(screen, screen && screen->init());
}

AquariumScene::~AquariumScene() = default;

void AquariumScene::setSerifu(Serifu* serifu)
{
    // Takes a reference on serifu; the previous one is let go.
    m_serifu.reset(serifu);
}

bool AquariumScene::init()
{
    if (!engine::Layer::init())
        return false;

    // Touches reach onTouchBegan and onTouchMoved, keys reach onKeyReleased.
    LayerInput::listenToTouches(this);
    LayerInput::listenToKeys(this);

    setup();
    // The footer ad shows only when no tutorial is running (step below 1).
    GSUtil::getInstance()->setFooterAdVisible(GameSettings::getInstance()->getTutorialStep() < 1);
    return true;
}

void AquariumScene::setup()
{
    // Order matters: the tank layers exist before restoreTank fills them, the maximum count is
    // known before addTitle shows the count, and restored creatures are counted in that first
    // count.
    GameSettings* settings = GameSettings::getInstance();
    const int no = settings->getAquariumNo();
    addBackground();

    m_shiikuPoint = settings->getShiikuPoint();
    m_aquariumInfoDM.reset(AquariumInfoDM::create());
    // The maximum number of growing creatures this tank holds; addTamago refuses eggs past it.
    m_maxCnt = m_aquariumInfoDM->getMax(no);
    m_aquariumLevel = settings->getAquariumLevel(no);

    addTankLayers();
    restoreTank();
    addTitle();

    m_mazeru = m_aquariumInfoDM->getMazeru(no, m_aquariumLevel);
    m_evolutionTime = m_aquariumInfoDM->getTime(no, m_aquariumLevel);

    // The mixing glow stays stopped until the meter cursor reaches the good zone.
    m_radian = engine::ParticleSystemQuad::create("radian.plist");
    if (m_radian)
    {
        m_radian->stopSystem();
        addChild(m_radian, 10);
    }

    m_zukanDM.reset(ZukanDM::create());
    // The footer component reads its selected tab through this pointer.
    int tab = 2;
    if (MenuComponent* footer = MenuComponent::create(&tab))
        addComponent(footer);
    m_newTrevanidList.clear();

    // The video offer, hidden until showVideoOffer runs its animation.
    m_movie = aquariumFrame("movie.png");
    m_movie->setPosition(Vec2(m_movie->getContentSize().width * 0.6f, 150.0f));
    m_movie->setVisible(false);
    addChild(m_movie, 0);

    // The loading layer exists only once the first tutorial is done; its users check it for null.
    if (settings->getTutorialFlg())
        addLoadingLayer();

    listenForCheckpoints();
}

void AquariumScene::addBackground()
{
    const engine::Size win = aquariumWinSize();
    const int no = GameSettings::getInstance()->getAquariumNo();
    // Anchored at its bottom centre, so the picture rises from the window's foot whatever its
    // height.
    engine::Sprite* background = engine::Sprite::create(engine::StringUtils::format("bg_Aquarium10%d.png", no));
    if (background)
    {
        background->setAnchorPoint(Vec2(0.5f, 0.0f));
        background->setPosition(Vec2(win.width / 2, 0.0f));
        addChild(background, -100);
    }

    // A grey cover at z 20, shown under popups and messages.
    m_grayLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 100));
    m_grayLayer->setVisible(false);
    addChild(m_grayLayer, 20);
}

void AquariumScene::addTankLayers()
{
    // Growing creatures and catchable ones live in separate transparent layers; the effect layer
    // above them holds the flights of caught creatures.
    m_trevanidLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(m_trevanidLayer, 0);
    m_trevanidLastLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(m_trevanidLastLayer, 0);
    m_effectLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(m_effectLayer, 1);

    // The growth-time speech bubble, reused by every dispEvolutionTime call.
    m_fukidashi = aquariumFrame("fkds_100.png");
    m_fukidashi->setVisible(false);
    addChild(m_fukidashi, 0);
}

void AquariumScene::restoreTank()
{
    GameSettings* settings = GameSettings::getInstance();
    const int no = settings->getAquariumNo();
    // Restore: credit the time away, then stamp now, so a later background credit never counts it twice.
    const int64_t now = TrevanidStateRecord::now();
    const int count = settings->getTrevanidCnt(no);
    for (int i = 0; i < count; ++i)
    {
        ValueMap map = settings->getTrevanidMapInfo(no, i);
        // Entries without "houchi_time" are skipped without a warning.
        if (!hasAquariumKey(map, "houchi_time"))
            continue;
        if (!hasAquariumKey(map, "id") || !hasAquariumKey(map, "kona"))
        {
            engine::logWarning("AquariumScene: saved creature %d of tank %d has no \"id\" or \"kona\"; skipped", i, no);
            continue;
        }
        TrevanidStateRecord::advance(map, now);
        TrevanidStateRecord::stamp(map, now);
        // Credited and stamped before being built, so the creature starts from the time already
        // credited.
        restoreTrevanid(map, settings->getTrevanidMapKeizokuInfo(no, i));
    }
    const int lastCount = settings->getTrevanidLastCnt(no);
    for (int i = 0; i < lastCount; ++i)
    {
        // A negative id marks a catchable entry that cannot be read.
        const int id = settings->getTrevanidLastInfo(no, i);
        if (id < 0)
        {
            engine::logWarning("AquariumScene: saved catchable creature %d of tank %d is missing; skipped", i, no);
            continue;
        }
        // No source node: the creature comes back at its big size, fading in.
        addTrevanidLast(nullptr, id);
    }
}

void AquariumScene::addTitle()
{
    const engine::Size win = aquariumWinSize();
    const int no = GameSettings::getInstance()->getAquariumNo();
    // Anchored at its left middle 10 points from the left, its centre 5 points less than its
    // height below the window's top.
    m_title = aquariumFrame(engine::StringUtils::format("ttl_Aqua10%d.png", no));
    m_title->setAnchorPoint(Vec2(0.0f, 0.5f));
    m_title->setPosition(Vec2(10.0f, win.height - m_title->getContentSize().height + 5.0f));
    addChild(m_title, 10);

    engine::Sprite* plate = aquariumFrame("bg_skPoint.png");
    // The point plate sits 1.3 title widths right of the title's left edge, on the same row.
    plate->setPosition(Vec2(m_title->getPositionX() + m_title->getContentSize().width * 1.3f, m_title->getPositionY()));
    addChild(plate, 10);
    m_pointLabel = makeOutlinedLabel(pointsText(m_shiikuPoint), 12);
    m_pointLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    // Right-aligned 6 points in from the plate's right, 9 points above its foot.
    m_pointLabel->setPosition(Vec2(plate->getContentSize().width - 6.0f, 9.0f));
    plate->addChild(m_pointLabel);
    // All three equal, so the first countUpPoint has nothing to count.
    m_dispPoint = m_targetPoint = m_shiikuPoint;

    engine::Label* caption = makeOutlinedLabel("饲养数", 14);
    caption->setAnchorPoint(Vec2(0.0f, 0.5f));
    caption->setPosition(Vec2(10.0f, -kCountLineDrop));
    m_title->addChild(caption);
    m_cntLabel = makeOutlinedLabel("", 14);
    m_cntLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
    m_cntLabel->setColor(engine::Color3B(255, 255, 0));
    // Follows the caption after 10% of the caption's width, on the same line; both are children of
    // the title and move with it.
    m_cntLabel->setPosition(Vec2(caption->getPositionX() + caption->getContentSize().width * 1.1f, -kCountLineDrop));
    m_title->addChild(m_cntLabel);
    // restoreTank has already run, so the first count includes restored creatures.
    showCount(static_cast<int>(m_trevanidLayer->getChildrenCount()));
}

void AquariumScene::addLoadingLayer()
{
    const engine::Size win = aquariumWinSize();
    // Over everything at z 100 and half dark; shown only while a video ad is awaited.
    m_loadingLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 127));
    m_loadingLayer->setVisible(false);
    addChild(m_loadingLayer, 100);
    engine::Label* busy = aquariumLabel("处理中…", 14);
    busy->setPosition(Vec2(win.width / 2, win.height / 2));
    busy->setOpacity(120);
    // Fades between 120 and 255 each second, repeated UINT32_MAX times.
    busy->runAction(engine::Repeat::create(
        engine::Sequence::create(engine::FadeTo::create(1.0f, 255), engine::FadeTo::create(1.0f, 120), nullptr),
        UINT32_MAX));
    m_loadingLayer->addChild(busy);
}

void AquariumScene::listenForCheckpoints()
{
    // Checkpoints are written once the frame that made them is drawn.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(engine::Director::EVENT_AFTER_DRAW,
                                            [this](engine::EventCustom*)
                                            {
                                                // Any code that changed the tank only raises the
                                                // flag; the write happens here once per drawn frame
                                                // at most.
                                                if (m_checkpointDue)
                                                    saveCheckpoint();
                                            }),
        this);
}

void AquariumScene::restoreTrevanid(const ValueMap& map, const ValueMap& carried)
{
    // The sprite keeps the creature; this handle lets go at the end of the scope.
    const auto creature = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    creature->initFromSaveData(m_trevanidLayer, map, carried);
}

void AquariumScene::onEnter()
{
    engine::Layer::onEnter();
    // The screen is built only on the first entry; m_enterFlg is set when that entry's transition
    // finishes.
    if (m_enterFlg)
        return;
    GameSettings* settings = GameSettings::getInstance();
    const engine::Size win = aquariumWinSize();
    const int no = settings->getAquariumNo();
    // Which creature kinds this tank and level can give when a creature hatches.
    m_trevanidList = m_aquariumInfoDM->getTrevanidList(no, m_aquariumLevel);
    // The footer built itself in the base class's onEnter.
    m_bands = MenuComponent::measureBands(this, titleRowBottom());
    // The band between banner top and footer top.
    const float barHeight = m_bands.footerTop - m_bands.bannerTop;

    const auto buttonCallback = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
    { touchEvent(sender, type); };
    // An item button from an earlier pass is taken off before the new one is made.
    if (m_btnItem)
        m_btnItem->removeFromParent();
    m_btnItem = aquariumFrameButton("btn_item_off.png", "btn_item_on.png");
    m_btnItem->addTouchEventListener(buttonCallback);
    // Its middle a little more than a bar's height over the bar's middle.
    m_btnItem->setPosition(Vec2(win.width / 2, barHeight * 1.1f + 0.5f * (m_bands.bannerTop + m_bands.footerTop)));
    m_btnItem->setTag(100);
    addChild(m_btnItem, 10);

    engine::Sprite* back = aquariumFrame("btn_back.png");
    engine::Sprite* backPressed = aquariumFrame("btn_back.png");
    backPressed->setColor(engine::Color3B(166, 166, 166));
    // Back button greyed when pressed, placed near the right edge 2 points under the title's
    // centre.
    m_backItem = engine::MenuItemSprite::create(back, backPressed, [this](engine::Ref*) { backTapped(); });
    m_backItem->setPosition(
        Vec2(win.width - m_backItem->getContentSize().width * 0.6f, m_title->getPositionY() - 2.0f));
    engine::Menu* menu = engine::Menu::create(m_backItem, nullptr);
    menu->setPosition(getPosition());
    menu->setContentSize(getContentSize());
    addChild(menu, 0);

    // Hidden until the item list opens, when it stands in the back button's place.
    m_closeSprite = aquariumFrame("btn_close.png");
    m_closeSprite->setPosition(m_backItem->getPosition());
    m_closeSprite->setVisible(false);
    addChild(m_closeSprite, 10);

    // Tag 300; hidden until the heroine guide shows it.
    m_btnNavi = aquariumFrameButton("navi_off_01.png", "navi_off_01.png");
    m_btnNavi->addTouchEventListener(buttonCallback);
    const engine::Size naviSize = m_btnNavi->getContentSize();
    m_btnNavi->setPosition(Vec2(naviSize.width / 2, naviSize.height / 2 + 50.0f));
    m_btnNavi->setTag(300);
    m_btnNavi->setVisible(false);
    addChild(m_btnNavi, 10);

    m_bgMazeru = aquariumFrame("bg_mazeru.png");
    // The panel is scaled for tablets; every size below is taken unscaled and multiplied where
    // needed.
    const float panelScale = settings->getPadFlg() ? ItemLayer::kTabletScale : 1.0f;
    m_bgMazeru->setScale(panelScale);
    const engine::Size panel = m_bgMazeru->getContentSize();
    // A twentieth of the picture lies past the right edge: its clear side margin, so the panel docks to the edge.
    m_bgMazeru->setPosition(
        Vec2(win.width - panel.width * 0.45f * panelScale, m_bands.footerTop + panel.height * 0.5f * panelScale));
    m_bgMazeru->setVisible(false);
    addChild(m_bgMazeru, 0);

    // The panel now has its place, so growing creatures restored under it can be moved aside.
    for (Trevanid* creature : growingCreatures())
        keepCreatureBesideMixingPanel(creature);

    m_btnMazeru = aquariumFrameButton("btn_mazeru_off.png", "btn_mazeru_on.png");
    m_btnMazeru->addTouchEventListener(buttonCallback);
    // A child of the panel, so its position is in the panel's local space.
    m_btnMazeru->setPosition(Vec2(panel.width / 2, m_btnMazeru->getContentSize().height * 0.7f));
    m_btnMazeru->setTag(200);
    m_btnMazeru->setVisible(false);
    m_bgMazeru->addChild(m_btnMazeru, 10);

    m_mtrBg = aquariumFrame("mtr_bg.png");
    const engine::Size meter = m_mtrBg->getContentSize();
    // The meter stands above the button; the cursor starts at 20, the lowest place moveMeterCursor
    // allows.
    m_mtrBg->setPosition(Vec2(panel.width / 2, m_btnMazeru->getPositionY() + meter.height * 0.65f));
    m_bgMazeru->addChild(m_mtrBg);
    m_mtrGood = aquariumFrame("mtr_good_y.png");
    m_mtrGood->setPosition(Vec2(meter.width * 0.48f, meter.height * 0.7f));
    m_mtrBg->addChild(m_mtrGood);
    m_mtrCursor = aquariumFrame("mtr_cursor.png");
    m_mtrCursor->setPosition(Vec2(meter.width / 2, 20.0f));
    m_mtrBg->addChild(m_mtrCursor);

    const bool firstDone = settings->getTutorialFlg();
    const bool mixingDone = settings->getTutorialMazeruFlg();
    // First tutorial not done, or mixing tutorial done: the first tutorial runs when a step is
    // set, otherwise normal play shows the panel. First done with mixing not done starts the
    // mixing tutorial.
    if (!firstDone || mixingDone)
    {
        if (settings->getTutorialStep() >= 1)
        {
            setupFirstTutorial();
        }
        else
        {
            m_bgMazeru->setVisible(true);
            m_btnMazeru->setVisible(true);
        }
    }
    else
    {
        setupMixingTutorial();
    }
}

void AquariumScene::setupFirstTutorial()
{
    const engine::Size win = aquariumWinSize();
    m_tutorialDM.reset(TutorialDM::create());
    engine::Sprite* bubble = imageSprite("bg_tutorial_srif_100.png");
    // Under the title by its own height, centred, hidden until showBubble.
    bubble->setPosition(Vec2(win.width / 2, m_title->getPositionY() - bubble->getContentSize().height));
    bubble->setVisible(false);
    addChild(bubble, 10);
    m_bubble.attach(bubble);
    m_bubble.setBands(m_bands);
    // Adopted because Serifu is made with new and not autoreleased.
    m_serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    m_serifu->initTutorial(bubble);
    setFooterMenuEnabled(false);
    setBackEnabled(false);
    // The ring over the item button, which the first tutorial asks the player to tap.
    addCentred(m_btnItem, "img_circle02", kAquariumCircleTag);
    m_hand = aquariumFrame("img_hand01");
    // The hand hangs half its height under the item button's centre, over everything at z 100.
    m_hand->setPosition(
        Vec2(m_btnItem->getPositionX(), m_btnItem->getPositionY() - m_hand->getContentSize().height * 0.5f));
    m_hand->setVisible(false);
    addChild(m_hand, 100);
    layOutFirstTutorial();
}

void AquariumScene::layOutFirstTutorial()
{
    const engine::Size win = aquariumWinSize();
    AquariumTutorialLayout::Input in;
    engine::Sprite* bubble = m_bubble.getSprite();
    in.bubbleHeight = bubble->getContentSize().height;
    in.homeY = bubble->getPositionY();
    // The top of the item button: the bubble must stay above it.
    in.floor = m_btnItem->getPositionY() + 0.5f * m_btnItem->getContentSize().height;
    in.ceiling = m_bands.top();
    // The lower of the bands' top row and the back button's foot.
    if (m_backItem)
        in.ceiling = std::min(in.ceiling, m_backItem->getBoundingBox().getMinY());
    // The bubble stays clear of the largest stage at the window's middle, plus how far the hand
    // bobs.
    in.centreTop = 0.5f * win.height + tutorialCreatureHalfHeight() + kBobReach;
    // The catch guide rings and points at each catchable creature from its lower left corner.
    const float s = Trevanid::kBigScale;
    const engine::Size creature = frameSize("cb_100");
    const engine::Size ring = frameSize("img_circle03");
    const engine::Size hand = m_hand->getContentSize();
    // Half the height of a catchable creature at its big scale.
    const float half = 0.5f * creature.height * s;
    // Room under a creature's centre for its hand: half the creature, half the scaled hand and the
    // bob.
    in.catchBelow = half + 0.5f * hand.height * s + kBobReach;
    // Room over the centre for whatever reaches highest: the ring drawn from the creature's origin
    // at twice the scale, the scaled hand, or the creature itself, plus the bob.
    in.catchAbove = std::max({half, 2.0f * ring.height * s - half, 0.5f * hand.height * s - half}) + kBobReach;
    const engine::Rect own = Trevanid::catchableArea(creature);
    in.catchLow = own.getMinY();
    in.catchHigh = own.getMaxY();

    const AquariumTutorialLayout::Result out = AquariumTutorialLayout::compute(in);
    // The bubble keeps its x; AquariumTutorialLayout gives the height and scale.
    m_bubble.setHome(Vec2(bubble->getPositionX(), out.bubbleY), out.bubbleScale);
    // The leftmost creatures keep their hands on the screen.
    const float left = own.getMinX() + 0.5f * hand.width * s;
    // Spans the catchable area's width from the hand-safe left and the height the layout allows; a
    // negative width is clamped to 0.
    m_catchArea = engine::Rect(left, out.catchLow, std::max(own.getMaxX() - left, 0.0f), out.catchHigh - out.catchLow);
    m_hasCatchArea = true;
}

float AquariumScene::tutorialCreatureHalfHeight() const
{
    // The tutorial's egg and each stage it grows into stand at the centre in turn.
    TrevanidInfoDM* table = TrevanidInfoDM::create();
    float half = 0.0f;
    int id = kTutorialEgg;
    // Follows "next_id" from the tutorial egg for up to 8 stages, stopping at a missing or
    // negative id; egg 100 with one next stage and none after it takes 2 passes.
    for (int stage = 0; stage < 8 && id >= 0; ++stage)
    {
        half = std::max(half, 0.5f * frameSize(engine::StringUtils::format("c_%d.png", id)).height);
        const ValueMap row = table ? table->getInfoById(id) : ValueMap();
        auto next = row.find("next_id");
        id = next == row.end() ? -1 : next->second.asInt();
    }
    return half;
}

void AquariumScene::setupMixingTutorial()
{
    m_tutorialDM.reset(TutorialDM::create());
    // The mixing tutorial starts at step 50; onEnterTransitionDidFinish shows its first line.
    GameSettings::getInstance()->setTutorialStep(50);
    m_bgMazeru->setVisible(true);
    m_btnMazeru->setVisible(true);
    // The item button stays disabled until the tutorial's last tap enables it.
    m_btnItem->setEnabled(false);
    engine::Sprite* bubble = imageSprite("bg_tutorial_srif_101.png");
    const engine::Size size = bubble->getContentSize();
    // Its centre 0.6 of its width from the left edge, under the title by its height.
    bubble->setPosition(Vec2(size.width * 0.6f, m_title->getPositionY() - size.height));
    bubble->setVisible(false);
    addChild(bubble, 10);
    m_bubble.attach(bubble);
    m_bubble.setBands(m_bands);
    m_serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    m_serifu->initTutorial(bubble);
    setFooterMenuEnabled(false);
    setBackEnabled(false);
    // The ring stays hidden until step 51's line has shown for half a second.
    addCentred(m_btnMazeru, "img_circle03", kAquariumCircleTag)->setVisible(false);
    m_hand = aquariumFrame("img_hand01");
    // A child of the mixing button, at its origin.
    m_hand->setPosition(Vec2::ZERO);
    m_hand->setVisible(false);
    m_btnMazeru->addChild(m_hand, 10);
    // On the shorter screens the panel reaches up to the bubble's place: the bubble then stands left of it, so the
    // button, the meter and what points at them stay in sight.
    m_bubble.keepLeftOf(NodeBox::withDescendants(m_bgMazeru, false));
}

void AquariumScene::keepCreatureBesideMixingPanel(Trevanid* creature)
{
    // A random place can put a creature's middle under the panel, where it can be neither seen nor tapped: it
    // stands just left of the panel instead, at the same height.
    engine::Sprite* sprite = creature ? creature->getSprite() : nullptr;
    // Only sprites still in the growing layer; a creature with no sprite, or no panel yet, is left
    // where it is.
    if (!sprite || !m_bgMazeru || sprite->getParent() != m_trevanidLayer)
        return;
    const engine::Rect panel = NodeBox::world(m_bgMazeru);
    const Vec2 at = sprite->getPosition();
    // Tested in world space against the panel's whole box, with its scale.
    if (!panel.containsPoint(m_trevanidLayer->convertToWorldSpace(at)))
        return;
    const float half = 0.5f * sprite->getContentSize().width * sprite->getScaleX();
    const float left = m_trevanidLayer->convertToNodeSpace(Vec2(panel.getMinX(), 0.0f)).x;
    // A panel left at 200 in layer space, a half-width of 20 and the gap give x = 180 minus the
    // gap; never less than the half-width, so it stays on screen.
    creature->placeAt(Vec2(std::max(left - LayoutFit::kGap - half, half), at.y));
}

float AquariumScene::titleRowBottom() const
{
    // Before the title exists there is no row edge to report.
    if (!m_title)
        return LayoutFit::kNoEdge;
    const float countHeight = m_cntLabel ? m_cntLabel->getContentSize().height : 0.0f;
    // Title centred on its y (anchor 0.5), so its bottom is half its height below; the count line
    // is centred kCountLineDrop under that, and half its height further down is the row's foot.
    return m_title->getPositionY() - 0.5f * m_title->getContentSize().height - kCountLineDrop - 0.5f * countHeight;
}

void AquariumScene::showBubble(const std::function<void()>& then)
{
    if (!m_bubble)
        return;
    m_bubble.show();
    // The line starts half a second after the pop, when the bubble has settled.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create(then), nullptr));
}

void AquariumScene::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    // A second transition into the same screen changes nothing.
    if (m_enterFlg)
        return;
    // One update at zero time, so meter, counts and depth order are right before the first frame.
    update(0.0f);
    m_enterFlg = true;
    const engine::Size win = aquariumWinSize();
    addParticles("Bubble.plist", Vec2(win.width / 2, 0.0f), 5, false);
    const int step = GameSettings::getInstance()->getTutorialStep();
    // Any step under 50 except 3 is normal play, negative steps included; step 3 starts the first
    // tutorial with the bobbing hand; 50 and above run the mixing tutorial.
    if (step < 50 && step != 3)
    {
        m_touchFlg = true;
        setFooterMenuEnabled(true);
        showVideoOffer();
    }
    else if (step == 3)
    {
        showBubble([this] { dispSerifu(); });
        if (m_hand)
        {
            m_hand->setVisible(true);
            bob(m_hand);
        }
    }
    else
    {
        showBubble([this] { dispSerifu(); });
    }
    scheduleUpdate();
}

engine::ParticleSystemQuad* AquariumScene::addParticles(const char* plist, const Vec2& at, int z, bool removeWhenDone)
{
    engine::ParticleSystemQuad* particles = engine::ParticleSystemQuad::create(plist);
    if (!particles)
        return nullptr;
    particles->setPositionType(engine::ParticleSystem::PositionType::FREE);
    particles->setPosition(at);
    // true for one-shot bursts, false for emitters that stay.
    particles->setAutoRemoveOnFinish(removeWhenDone);
    addChild(particles, z);
    return particles;
}

std::vector<Trevanid*> AquariumScene::growingCreatures() const
{
    std::vector<Trevanid*> creatures;
    for (engine::Node* child : m_trevanidLayer->getChildren())
        creatures.push_back(Trevanid::fromNode(child));
    return creatures;
}

std::vector<Trevanid*> AquariumScene::catchableCreatures() const
{
    std::vector<Trevanid*> creatures;
    for (engine::Node* child : m_trevanidLastLayer->getChildren())
        creatures.push_back(Trevanid::fromNode(child));
    return creatures;
}

void AquariumScene::update(float dt)
{
    // The creature steps run only when the growing layer is not empty; depth sorting runs every
    // frame.
    moveMeterCursor();
    updateMixingEffect();
    tickMixingCheckpoint(dt);
    if (m_trevanidLayer->getChildrenCount() > 0)
    {
        const bool died = growCreatures(dt);
        removeDoneCreatures();
        creditTimeAway();
        countSurvivors(died);
    }
    sortCatchableByDepth();
}

void AquariumScene::moveMeterCursor()
{
    if (!m_mtrCursor || !m_mtrBg)
        return;
    // While the mixing button is held the cursor rises one point per frame.
    if (m_mazeruFlg)
        m_mtrCursor->setPositionY(m_mtrCursor->getPositionY() + 1.0f);
    const float top = m_mtrBg->getContentSize().height;
    // Below 20 it is set to 20; past the meter's top it drops to 20 under the top, e.g. 80 for a
    // meter 100 high.
    if (m_mtrCursor->getPositionY() < 20.0f)
        m_mtrCursor->setPositionY(20.0f);
    else if (m_mtrCursor->getPositionY() > top)
        m_mtrCursor->setPositionY(top - 20.0f);
}

void AquariumScene::updateMixingEffect()
{
    if (!m_mtrCursor || !m_mtrBg || !m_radian)
        return;
    // The glow starts once when the cursor reaches the good zone and stops once it leaves.
    if (m_mtrCursor->getBoundingBox().intersectsRect(m_mtrGood->getBoundingBox()))
    {
        // Only with creatures to mix; the sound restarts so soundMazeru can loop it.
        if (m_trevanidLayer->getChildrenCount() > 0 && !m_radian->isActive())
        {
            const engine::Size win = aquariumWinSize();
            m_radian->resetSystem();
            m_radian->setPosition(Vec2(win.width / 2, win.height / 2));
            GSUtilSound::getInstance()->stopSE(m_mazeruSoundID);
            soundMazeru();
        }
    }
    else if (m_radian->isActive())
    {
        m_radian->stopSystem();
    }
}

void AquariumScene::tickMixingCheckpoint(float dt)
{
    // Mixing counts only outside the tutorial (step -1) with creatures in the tank and the glow
    // running.
    const bool mixing = m_radian && m_radian->isActive() && GameSettings::getInstance()->getTutorialStep() == -1 &&
                        m_trevanidLayer->getChildrenCount() > 0;
    if (mixing)
    {
        m_mixingSaveClock += dt;
        // With frames of 0.4 s the clock goes 0.4, 0.8, 1.2: a checkpoint is asked for and 0.2
        // carries over.
        if (m_mixingSaveClock >= 1.0f)
        {
            m_mixingSaveClock -= 1.0f;
            m_checkpointDue = true;
        }
    }
    else if (m_wasMixing)
    {
        // The frame mixing stops asks for one more checkpoint and restarts the clock.
        m_mixingSaveClock = 0.0f;
        m_checkpointDue = true;
    }
    m_wasMixing = mixing;
}

bool AquariumScene::growCreatures(float dt)
{
    GameSettings* settings = GameSettings::getInstance();
    bool died = false;
    // A copy of the child list, walked backwards, since evolve adds a new creature to this layer.
    const engine::Vector<engine::Node*> children = m_trevanidLayer->getChildren();
    for (ssize_t i = children.size() - 1; i >= 0; --i)
    {
        engine::Node* sprite = children.at(i);
        Trevanid* t = Trevanid::fromNode(sprite);
        if (!t)
            continue;
        ValueMap map = t->getMapInfo();
        float disp = readDisp(map);
        // Growth is frozen during both tutorials and advances only at step -1.
        if (settings->getTutorialStep() == -1)
        {
            disp += dt;
            // Mixing adds m_mazeru times dt: with dt 0.5 and m_mazeru 2, disp grows by 0.5 + 1.0 =
            // 1.5.
            if (m_radian && m_radian->isActive())
                disp += m_mazeru * dt;
        }
        // The updated time is written back into the creature's map every frame, as text.
        map["disp_time"] = Value(engine::StringUtils::format("%f", disp));
        t->setMapInfo(map);

        auto deathIt = map.find("death_time");
        // No "death_time" means kDefaultDeathTime; a negative threshold means the creature never
        // dies.
        const float threshold =
            deathIt == map.end() ? static_cast<float>(kDefaultDeathTime) : deathIt->second.asFloat();
        const bool isLast = hasAquariumKey(map, "last");
        // Finished creatures and those marked "last" never die; a creature that dies this frame
        // does not also evolve.
        if (disp >= threshold && !t->getDoneFlg() && !isLast && threshold >= 0.0f)
        {
            die(t, sprite);
            died = true;
        }
        else if (disp >= m_evolutionTime && !t->getDoneFlg() && t->getNextID() != -1)
        {
            // Evolves only with a next stage (id not -1), once its time passes the tank's
            // evolution time.
            evolve(t, sprite);
        }
    }
    return died;
}

void AquariumScene::die(Trevanid* creature, engine::Node* sprite)
{
    // The done flag keeps it out of growth and has removeDoneCreatures take it off in the same
    // update.
    creature->setDoneFlg(true);
    const Vec2 at = sprite->getPosition();
    // A copy of its frame drifts up 50 points over 1 s, fading out over the last half second, then
    // removes itself.
    engine::Sprite* ghost =
        engine::Sprite::createWithSpriteFrameName(engine::StringUtils::format("c_%d.png", creature->getID()));
    if (ghost)
    {
        ghost->setPosition(at);
        addChild(ghost, 0);
        ghost->runAction(engine::MoveBy::create(1.0f, Vec2(0.0f, 50.0f)));
        ghost->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::FadeOut::create(0.5f),
                                                  engine::RemoveSelf::create(true), nullptr));
    }
    addParticles("rise.plist", at, 0, true);
    // Hidden at once; the sprite is removed later in the same update.
    sprite->setVisible(false);
    m_checkpointDue = true;
}

void AquariumScene::evolve(Trevanid* creature, engine::Node* sprite)
{
    GSUtilSound::getInstance()->playSE("Sound_Kona", false, 0.2f);
    creature->setDoneFlg(true);
    const Vec2 at = sprite->getPosition();
    addParticles("Explosion.plist", at, 1, true);
    // The new sprite keeps the next stage; this handle lets go at the end of the scope.
    const auto next = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    // The next stage starts at the old place with the same kona and carried data, and with an
    // empty map, so its growth starts at 0.
    next->initTrevanid(m_trevanidLayer, creature->getNextID(), creature->getKona(), creature->getMapKeizokuInfo(),
                       ValueMap(), at);
    // The old sprite is hidden; removeDoneCreatures takes it off.
    sprite->setVisible(false);
    m_checkpointDue = true;
}

void AquariumScene::removeDoneCreatures()
{
    // Removing cleans up the sprite, which holds its creature; the list was built before any
    // removal.
    for (Trevanid* t : growingCreatures())
    {
        if (t && t->getDoneFlg())
            t->getSprite()->removeFromParentAndCleanup(true);
    }
}

void AquariumScene::creditTimeAway()
{
    GameSettings* settings = GameSettings::getInstance();
    // The background flag is raised outside this screen; time away is credited once per return.
    if (!settings->getBackgroundFlg())
        return;
    // Cleared before crediting, so one return is never credited twice.
    settings->setBackgroundFlg(false);
    const int64_t now = TrevanidStateRecord::now();
    for (Trevanid* t : growingCreatures())
    {
        if (!t)
            continue;
        ValueMap map = t->getMapInfo();
        // Only creatures with "houchi_time", and only those advance changed, are written back.
        if (hasAquariumKey(map, "houchi_time") && TrevanidStateRecord::advance(map, now))
            t->setMapInfo(map);
    }
}

void AquariumScene::countSurvivors(bool died)
{
    // `removeDoneCreatures` has taken the finished ones off already.
    int alive = 0;
    for (Trevanid* t : growingCreatures())
    {
        if (t)
            ++alive;
    }
    showCount(alive);
    // The failure message opens only when the tank has emptied because a creature died this frame,
    // and only when no message is open.
    if (alive == 0 && died && !MessageLayer::getInstance())
        dispFailed();
}

void AquariumScene::sortCatchableByDepth()
{
    if (m_trevanidLastLayer->getChildrenCount() == 0)
        return;
    const engine::Vector<engine::Node*> children = m_trevanidLastLayer->getChildren();
    // Every pair is compared: a creature lower on screen than another gains 1 z order, so lower
    // ones draw in front. Creatures at y 10, 20, 30 gain 2, 1 and 0 each frame.
    for (ssize_t a = children.size() - 1; a >= 0; --a)
    {
        for (ssize_t b = children.size() - 1; b >= 0; --b)
        {
            engine::Node* first = children.at(a);
            if (first->getPositionY() < children.at(b)->getPositionY())
                m_trevanidLastLayer->reorderChild(first, first->getLocalZOrder() + 1);
        }
    }
    int smallest = INT_MAX, largest = INT_MIN;
    for (engine::Node* child : m_trevanidLastLayer->getChildren())
    {
        smallest = std::min(smallest, child->getLocalZOrder());
        largest = std::max(largest, child->getLocalZOrder());
    }
    // z orders climb every frame; past the ceiling all are shifted down by the smallest, so the
    // lowest returns to 0 and the order stays.
    if (largest > kZOrderCeiling)
    {
        for (engine::Node* child : children)
            m_trevanidLastLayer->reorderChild(child, child->getLocalZOrder() - smallest);
    }
}

void AquariumScene::showCount(int count)
{
    // Count over the tank's maximum, with the unit after.
    if (m_cntLabel)
        m_cntLabel->setString(engine::StringUtils::format("%d/%d只", count, m_maxCnt));
}

engine::Menu* AquariumScene::footerMenu() const
{
    // The footer component is found by name; without it the footer calls do nothing.
    auto* footer = dynamic_cast<MenuComponent*>(getComponent("MenuComponent"));
    return footer ? footer->getMenu() : nullptr;
}

void AquariumScene::setFooterMenuEnabled(bool enabled)
{
    if (engine::Menu* menu = footerMenu())
        menu->setEnabled(enabled);
}

void AquariumScene::setBackEnabled(bool enabled)
{
    if (m_backItem)
        m_backItem->setEnabled(enabled);
}

void AquariumScene::setControlsEnabled(bool enabled)
{
    // The buttons stop taking touches but keep their looks.
    if (m_btnItem)
        m_btnItem->setTouchEnabled(enabled);
    if (m_btnMazeru)
        m_btnMazeru->setTouchEnabled(enabled);
    setBackEnabled(enabled);
    setFooterMenuEnabled(enabled);
}

void AquariumScene::openMessage(int type)
{
    // Grey cover and disabled controls until popupClosed, with the message at z 60.
    m_grayLayer->setVisible(true);
    setControlsEnabled(false);
    PopupHolder::openMessage(this, type, 60);
}

void AquariumScene::dispFailed()
{
    openMessage(0);
}

void AquariumScene::popupClosed()
{
    // Undoes openMessage and removes the popup by its tag; a paused video offer resumes.
    m_grayLayer->setVisible(false);
    setControlsEnabled(true);
    removeChildByTag(PopupHolder::kTag, true);
    if (m_movie)
        m_movie->resume();
}

void AquariumScene::showVideoOffer()
{
    GameSettings* settings = GameSettings::getInstance();
    // Counts this visit; the offer appears once the count reaches the stored threshold and a
    // creature marked "second" is in the tank.
    int visits = settings->getMovieAdCnt() + 1;
    if (getSecondCnt() >= 1 && visits >= settings->getMovieAdNextCnt())
    {
        m_movie->setVisible(true);
        m_movie->setOpacity(0);
        engine::Sprite* movie = m_movie;
        // Fades in over 1 s, jumps in place 5 times with 2 s pauses, fades its children, then
        // fades out and hides.
        m_movie->runAction(engine::Sequence::create(
            engine::FadeIn::create(1.0f),
            engine::Repeat::create(engine::Sequence::create(engine::JumpBy::create(0.5f, Vec2::ZERO, 10.0f, 2),
                                                            engine::DelayTime::create(2.0f), nullptr),
                                   5),
            engine::CallFunc::create(
                [movie]
                {
                    for (engine::Node* child : movie->getChildren())
                        child->runAction(engine::FadeOut::create(0.5f));
                }),
            engine::FadeOut::create(0.5f), engine::Hide::create(), nullptr));
        // A new random threshold, and the count starts again from 0.
        settings->setMovieAdNextCnt(GSUtil::getInstance()->randomInt(10, 20));
        visits = 0;
    }
    // Stored each visit, whether or not the offer showed.
    settings->setMovieAdCnt(visits);
}

void AquariumScene::openVideoOffer()
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    openMessage(800);
    // Paused so the offer keeps its state behind the message; popupClosed resumes it.
    m_movie->pause();
}

void AquariumScene::startVideoAd()
{
    // Touches are off and the loading cover shows until checkVideoAd, the timeout or videoAdClosed
    // ends the wait.
    m_grayLayer->setVisible(false);
    if (m_loadingLayer)
        m_loadingLayer->setVisible(true);
    m_touchFlg = false;
    m_movie->setVisible(false);
    removeChildByTag(PopupHolder::kTag, true);
    // Polls every second, times out after 10 seconds; both are unscheduled together wherever the
    // wait ends.
    schedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::checkVideoAd), kVideoPollSeconds);
    schedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::videoAdTimeout), kVideoWaitSeconds);
}

void AquariumScene::checkVideoAd(float)
{
    GSUtil* util = GSUtil::getInstance();
    // Not ready yet: keep polling until the timeout.
    if (!util->canShowVideoAd())
        return;
    unschedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::checkVideoAd));
    unschedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::videoAdTimeout));
    GSUtilScreens::getInstance()->showVideoAd();
}

void AquariumScene::videoAdTimeout(float dt)
{
    // The last poll and the time limit fall due together: a video ready by then is still shown.
    if (GSUtil::getInstance()->canShowVideoAd())
    {
        checkVideoAd(dt);
        return;
    }
    // Ends the wait as a close would, then opens message type 1 with the grey cover raised to z
    // 50.
    videoAdClosed();
    reorderChild(m_grayLayer, 50);
    openMessage(1);
}

void AquariumScene::videoAdClosed()
{
    unschedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::checkVideoAd));
    unschedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::videoAdTimeout));
    if (m_loadingLayer)
        m_loadingLayer->setVisible(false);
    m_touchFlg = true;
    setControlsEnabled(true);
}

void AquariumScene::videoAdRewarded()
{
    videoAdClosed();
    // Only creatures marked "second" gain one evolution period of growth.
    addGrowth(evolutionPeriod(), [](const ValueMap& map) { return hasAquariumKey(map, "second"); });
    // Saved at once, so the reward is written even if the app leaves right after.
    saveCheckpoint();
}

void AquariumScene::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    // Every button is ignored while a new-kind effect is showing.
    if (m_busyFlg)
        return;
    auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
    if (!widget)
        return;
    const int tag = widget->getTag();
    using Type = engine::ui::Widget::TouchEventType;
    // Tag 200 is the mixing button: holding it with creatures in the tank starts the meter's rise
    // and the sound.
    if (tag == 200 && type == Type::BEGAN)
    {
        if (m_trevanidLayer->getChildrenCount() > 0)
        {
            m_mazeruFlg = true;
            m_mtrCursor->stopAllActions();
            GSUtilSound::getInstance()->stopSE(m_mazeruSoundID);
            soundMazeru();
        }
        else if (GameSettings::getInstance()->getTutorialStep() >= 1)
        {
            // With an empty tank during a tutorial, the press moves the script on instead.
            tutorialTapped();
        }
    }
    if (type == Type::ENDED)
        GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // Release or cancel stops the rise; the cursor falls a full meter height over 2 s, held at 20
    // by moveMeterCursor.
    if (tag == 200 && (type == Type::ENDED || type == Type::CANCELED))
    {
        m_mazeruFlg = false;
        m_mtrCursor->stopAllActions();
        m_mtrCursor->runAction(engine::MoveBy::create(2.0f, Vec2(0.0f, -m_mtrBg->getContentSize().height)));
    }
    if (type == Type::ENDED && tag == 100)
        itemTapped();
    if (type == Type::ENDED && tag == 300)
        naviTapped();
}

void AquariumScene::soundMazeru()
{
    // Plays only while held and glowing; each sound's end calls back here, so the sound loops
    // until one of those stops.
    if (!m_mazeruFlg || !m_radian || !m_radian->isActive())
        return;
    m_mazeruSoundID = GSUtilSound::getInstance()->playSE("Sound_Mazeru", false, 0.2f);
    // No finish callback for a sound that did not start.
    if (m_mazeruSoundID < 0)
        return;
    // The screen may be gone when the sound ends: go through the live instance.
    engine::experimental::AudioEngine::setFinishCallback(m_mazeruSoundID,
                                                         [](int, const std::string&)
                                                         {
                                                             if (AquariumScene* screen = getInstance())
                                                                 screen->soundMazeru();
                                                         });
}

void AquariumScene::addTamago(int kona, const std::function<void(SaveStep&)>& paid)
{
    // A full tank lays no egg and runs no checkpoint, so the caller's payment is not written
    // either.
    if (static_cast<int>(m_trevanidLayer->getChildrenCount()) >= m_maxCnt)
        return;
    // The tutorial egg while a tutorial step is set, the first normal egg otherwise.
    const int id = GameSettings::getInstance()->getTutorialStep() >= 1 ? kTutorialEgg : kFirstEgg;
    const auto egg = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    egg->initTrevanid(m_trevanidLayer, id, kona, ValueMap(), ValueMap(), Vec2::ZERO);
    // An egg placed under the mixing panel moves beside it.
    keepCreatureBesideMixingPanel(egg.get());
    addParticles("Explosion.plist", egg->getSprite()->getPosition(), 1, true);
    // The egg and the stock the caller pays it with are one step.
    saveCheckpoint(paid);
}

void AquariumScene::speedUp(float seconds, const std::function<void(SaveStep&)>& paid)
{
    // Nothing to speed up: no effect, no checkpoint and no payment.
    if (m_trevanidLayer->getChildrenCount() == 0)
        return;
    const engine::Size win = aquariumWinSize();
    addParticles("speed.plist", Vec2(win.width / 2, win.height / 2), 0, true);
    // Every growing creature except those marked "last" gains the seconds.
    addGrowth(seconds, [](const ValueMap& map) { return !hasAquariumKey(map, "last"); });
    saveCheckpoint(paid);
}

int AquariumScene::getLastCnt() const
{
    int count = 0;
    for (Trevanid* t : growingCreatures())
        count += t && hasAquariumKey(t->getMapInfo(), "last") ? 1 : 0;
    return count;
}

int AquariumScene::getSecondCnt() const
{
    int count = 0;
    for (Trevanid* t : growingCreatures())
        count += t && hasAquariumKey(t->getMapInfo(), "second") ? 1 : 0;
    return count;
}

engine::Rect AquariumScene::enlargedBox(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    const float sx = node->getScaleX(), sy = node->getScaleY();
    const Vec2 at = node->getPosition();
    // 1.5 times the scaled size, centred on the position: 40 by 40 at scale 1 at (100, 100) gives
    // a box from (70, 70), 60 by 60.
    return engine::Rect(at.x - 0.75f * size.width * sx, at.y - 0.75f * size.height * sy, 1.5f * size.width * sx,
                        1.5f * size.height * sy);
}

bool AquariumScene::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    // Busy: the touch is claimed and nothing else happens.
    if (m_busyFlg)
        return true;
    if (GameSettings::getInstance()->getTutorialStep() >= 1)
    {
        // During a tutorial every touch first moves the script; with touches off nothing further
        // happens.
        tutorialTapped();
        if (!m_touchFlg)
            return true;
    }
    // Any touch closes an open growth-time bubble first.
    if (m_fukidashi->isVisible())
        closeFukidashi();
    const Vec2 point = touch->getLocation();
    // The offer opens only when no rare effect and no message is showing.
    if (m_movie->isVisible() && !RareEffectLayer::getInstance() && enlargedBox(m_movie).containsPoint(point) &&
        !MessageLayer::getInstance())
        openVideoOffer();

    // Growing creatures come first: the first hit hatches a "last" one or shows another's time,
    // and the touch ends there, so removal during hatch does not disturb the walk.
    for (engine::Node* sprite : m_trevanidLayer->getChildren())
    {
        Trevanid* t = Trevanid::fromNode(sprite);
        if (!t || !enlargedBox(sprite).containsPoint(point))
            continue;
        if (hasAquariumKey(t->getMapInfo(), "last"))
            hatch(t);
        else
            dispEvolutionTime(sprite);
        return true;
    }
    // No growing creature hit: the touch tries to catch.
    huntTrevanid(point);
    return true;
}

void AquariumScene::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    // Dragging keeps catching, except while busy or while a tutorial has touches off.
    if (m_busyFlg || (GameSettings::getInstance()->getTutorialStep() >= 1 && !m_touchFlg))
        return;
    huntTrevanid(touch->getLocation());
}

void AquariumScene::onTouchEnded(engine::Touch*, engine::Event*) {}

void AquariumScene::onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event*)
{
    if (keyCode != engine::EventKeyboard::KeyCode::KEY_BACK)
        return;
    // Saves before the platform back key is handled.
    GSUtilScreens::getInstance()->saveAll();
    GSUtilScreens::getInstance()->onBackKey();
}

void AquariumScene::backTapped()
{
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    GSUtilScreens::getInstance()->saveAll();
    // Back to the lab with a half-second fade, after saving.
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(0.5f, ScreenRegistry::createScene("LabScene")));
}

void AquariumScene::naviTapped()
{
    GameSettings* settings = GameSettings::getInstance();
    // Encyclopedia and points are written before leaving for the heroine screen.
    m_zukanDM->save();
    settings->setShiikuPoint(m_shiikuPoint);
    if (settings->getTutorialStep() >= 1)
        settings->setTutorialStep(20);
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(0.5f, ScreenRegistry::createScene("GirlScene")));
}

void AquariumScene::hatch(Trevanid* creature)
{
    GSUtilSound* sound = GSUtilSound::getInstance();
    sound->playSE("Sound_Birth", false, 0.8f);
    creature->setDoneFlg(true);
    // During the catch guide the bubble hides and touches stop for a second; the bubble then shows
    // with the next line.
    if (m_guideFlg)
    {
        m_bubble.hide();
        m_touchFlg = false;
        m_guideFlg = false;
        runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                           engine::CallFunc::create(
                                               [this]
                                               {
                                                   if (m_bubble)
                                                       m_bubble.getSprite()->setVisible(true);
                                                   dispSerifu();
                                               }),
                                           nullptr));
    }
    engine::Sprite* sprite = creature->getSprite();
    // Each hatched creature starts at this sprite's place, so all hatch before the sprite goes.
    hatchCount([this, sprite] { hatchTrevanidLast(sprite); });
    // Runs on a later frame, after the sprite below is removed, so the count leaves it out.
    runAction(engine::CallFunc::create([this] { showCount(static_cast<int>(m_trevanidLayer->getChildrenCount())); }));
    sprite->removeFromParentAndCleanup(true);
    m_checkpointDue = true;
}

int AquariumScene::hatchCount(const std::function<void()>& hatchOne)
{
    int hatched = 0;
    // The bound is drawn again before each pass, so the loop stops as soon as the count reaches a
    // fresh draw: at least 3 and at most 5 hatch.
    while (hatched < GSUtil::getInstance()->randomInt(3, 5))
    {
        hatchOne();
        ++hatched;
    }
    return hatched;
}

void AquariumScene::hatchTrevanidLast(engine::Node* node)
{
    int id = 0;
    // The tutorial always hatches id 0; otherwise the table draws by tank level, the parent's kona
    // and the tank's list.
    if (GameSettings::getInstance()->getTutorialStep() < 1)
    {
        Trevanid* parent = Trevanid::fromNode(node);
        TrevanidLastInfoDM* table = TrevanidLastInfoDM::create();
        id = table->getRandomId(m_aquariumLevel, parent ? parent->getKona() : 0, m_trevanidList);
    }
    // A negative id adds nothing.
    if (id < 0)
        return; // the table had nothing to draw (logged there)
    addTrevanidLast(node, id);
}

void AquariumScene::addTrevanidLast(engine::Node* node, int id)
{
    const auto creature = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    if (node)
    {
        // The tutorial keeps them where its bubble leaves them in sight.
        const bool guided = m_hasCatchArea && GameSettings::getInstance()->getTutorialStep() >= 1;
        creature->initTrevanidLast(m_trevanidLastLayer, id, node->getPosition(), guided ? &m_catchArea : nullptr);
    }
    else
    {
        // Restored creatures come back at their big size, fading in over 1 s.
        creature->initTrevanidBig(m_trevanidLastLayer, id);
        creature->getSprite()->setOpacity(0);
        creature->getSprite()->runAction(engine::FadeTo::create(1.0f, 255));
    }
}

void AquariumScene::huntTrevanid(const Vec2& point)
{
    const engine::Size win = aquariumWinSize();
    const engine::Vector<engine::Node*> children = m_trevanidLastLayer->getChildren();
    // A copy walked backwards, so removing caught ones does not disturb it; every big creature
    // under the point is caught, not just the top one.
    for (ssize_t i = children.size() - 1; i >= 0; --i)
    {
        engine::Node* sprite = children.at(i);
        Trevanid* t = Trevanid::fromNode(sprite);
        // Only creatures already at their big size can be caught.
        if (!t || !t->getBigFlg() || !enlargedBox(sprite).containsPoint(point))
            continue;
        const int id = t->getID();
        GSUtilSound::getInstance()->playSE("Sound_TrevaniGet", false, 0.2f);

        TrevanidLastInfoDM* lastTable = TrevanidLastInfoDM::create();
        TrevanidDM* kinds = TrevanidDM::create();
        // Points come from the kind table's "s_point", found by the creature's "type"; either
        // missing gives 0.
        const ValueMap row = lastTable->getInfoById(id);
        auto type = row.find("type");
        const ValueMap master = type == row.end() ? ValueMap() : kinds->getInfoByTypeno(type->second.asInt());
        auto points = master.find("s_point");
        addPoint(points == master.end() ? 0 : points->second.asInt());

        // A first catch records count 1, sets the flag and queues the kind for the new-kind
        // effect.
        if (!isZukan(id))
        {
            setZukanCnt(id, 1);
            setZukanFlg(id, 1);
            m_newTrevanidList.push_back(Value(id));
            dispNewTrevanid();
        }
        else
        {
            // Later catches add one, up to kMaxCatches.
            setZukanCnt(id, std::min(getZukanCnt(id) + 1, kMaxCatches));
        }

        // Catching ends the catch guide and hides the bubble.
        if (m_bubble.isVisible())
        {
            m_guideFlg = false;
            m_bubble.hide();
        }

        const float scale = sprite->getScale();
        const float height = sprite->getContentSize().height;
        // Anchored at its bottom on the caught sprite's foot: it squashes, springs back, then
        // rises a window's height while stretching tall and thin.
        engine::Sprite* flight = engine::Sprite::create(engine::StringUtils::format("big/cb_1%02d.png", id));
        if (!flight)
            flight = engine::Sprite::create();
        flight->setScale(scale);
        flight->setAnchorPoint(Vec2(0.5f, 0.0f));
        flight->setPosition(Vec2(sprite->getPositionX(), sprite->getPositionY() - height * scale * 0.5f));
        m_effectLayer->addChild(flight);
        // huntCheck runs before the sprite goes: a removed sprite runs no further actions.
        flight->runAction(engine::Sequence::create(
            engine::ScaleBy::create(0.15f, 1.0f, 0.5f), engine::ScaleTo::create(0.15f, scale),
            engine::Spawn::create(engine::MoveBy::create(1.0f, Vec2(0.0f, win.height)),
                                  engine::Sequence::create(engine::DelayTime::create(0.05f),
                                                           engine::ScaleBy::create(0.75f, 0.1f, 30.0f),
                                                           engine::CallFunc::create([this] { huntCheck(); }),
                                                           engine::RemoveSelf::create(true), nullptr),
                                  nullptr),
            nullptr));
        // The caught sprite goes at once; only its flight stays on screen.
        sprite->removeFromParentAndCleanup(true);
        m_checkpointDue = true;
    }
}

void AquariumScene::addPoint(int points)
{
    m_dispPoint = m_shiikuPoint;
    // Summed in 64 bits, then capped at kMaxPoints.
    m_targetPoint = std::min(static_cast<int64_t>(m_shiikuPoint) + points, static_cast<int64_t>(kMaxPoints));
    m_shiikuPoint = m_targetPoint;
    const int difference = m_targetPoint - m_dispPoint;
    // The count-up takes about 20 frames: 0 to 150 steps by 7 and reaches 150 on the 22nd frame.
    m_pointStep = difference < 20 ? 1 : difference / 20;
    // A catch during a count-up restarts it from the points already reached.
    unschedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::countUpPoint));
    schedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::countUpPoint));
}

void AquariumScene::countUpPoint(float)
{
    // Each frame adds one step, never past the target; the frame that finds it reached stops and
    // shows the exact total.
    if (m_dispPoint < m_targetPoint)
    {
        m_dispPoint = std::min(m_dispPoint + m_pointStep, m_targetPoint);
        m_pointLabel->setString(pointsText(m_dispPoint));
        return;
    }
    unschedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::countUpPoint));
    m_pointLabel->setString(pointsText(m_targetPoint));
}

bool AquariumScene::isZukan(int id) const
{
    // A kind counts as caught once its count key exists, whatever the count.
    return m_zukanDM->getDict()->objectForKey(engine::StringUtils::format("ZukanID_%d", id)) != nullptr;
}

int AquariumScene::getZukanCnt(int id) const
{
    auto* value = dynamic_cast<engine::__String*>(
        m_zukanDM->getDict()->objectForKey(engine::StringUtils::format("ZukanID_%d", id)));
    // Counts are stored as strings; a missing or non-string value reads as 0.
    return value ? value->intValue() : 0;
}

void AquariumScene::setZukanCnt(int id, int count)
{
    // Count and flag are separate keys of the same dictionary, both as text.
    m_zukanDM->getDict()->setObject(engine::__String::createWithFormat("%d", count),
                                    engine::StringUtils::format("ZukanID_%d", id));
}

void AquariumScene::setZukanFlg(int id, int flag)
{
    m_zukanDM->getDict()->setObject(engine::__String::createWithFormat("%d", flag),
                                    engine::StringUtils::format("ZukanFlg_%d", id));
}

void AquariumScene::dispEvolutionTime(engine::Node* node)
{
    Trevanid* t = Trevanid::fromNode(node);
    if (!t)
        return;
    const engine::Size win = aquariumWinSize();
    const ValueMap map = t->getMapInfo();
    const bool second = hasAquariumKey(map, "second");
    // The frame depends on whether the creature is marked "second"; a missing frame leaves the
    // bubble's current one.
    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(second ? "fkds_101.png" : "fkds_100.png"))
        m_fukidashi->setSpriteFrame(frame);
    const engine::Size bubble = m_fukidashi->getContentSize();
    engine::LayerColor* text = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), bubble.width, bubble.height);

    // The tank's evolution time at its current level.
    const float time = m_aquariumInfoDM->getTime(GameSettings::getInstance()->getAquariumNo(), m_aquariumLevel);
    const float disp = readDisp(map);
    if (time > 0.0f)
    {
        // Both lines centred on the bubble's round body (its lower fifth is the tail), a line's height apart: from
        // the left edge they ran into its rounded end, and half a line apart they touched.
        const float middle = bubble.height * 0.6f;
        engine::Label* first = aquariumLabel("距离下次进化还有", 9);
        const float line = first->getContentSize().height * 1.1f;
        first->setAnchorPoint(Vec2(0.5f, 0.5f));
        first->setColor(engine::Color3B(0, 0, 0));
        first->setPosition(Vec2(bubble.width * 0.5f, middle + line * 0.5f));
        text->addChild(first);
        // Remaining seconds to two decimals, never below 0, in red, with the unit right after it.
        engine::Label* remaining = aquariumLabel(engine::StringUtils::format("%.02f", std::max(0.0f, time - disp)), 9);
        engine::Label* unit = aquariumLabel("秒", 9);
        const float width = remaining->getContentSize().width + unit->getContentSize().width;
        remaining->setAnchorPoint(Vec2(0.0f, 0.5f));
        remaining->setColor(engine::Color3B(255, 0, 0));
        remaining->setPosition(Vec2((bubble.width - width) * 0.5f, middle - line * 0.5f));
        text->addChild(remaining);
        unit->setAnchorPoint(Vec2(0.0f, 0.5f));
        unit->setColor(engine::Color3B(0, 0, 0));
        unit->setPosition(
            Vec2(remaining->getPositionX() + remaining->getContentSize().width, remaining->getPositionY()));
        text->addChild(unit);
    }
    // With no evolution time the text layer stays empty and only the bubble shows.
    text->setPosition(Vec2::ZERO);
    // Closed first so a bubble already open loses its old text and timer.
    closeFukidashi();
    m_fukidashi->addChild(text);
    m_fukidashi->setVisible(true);

    const Vec2 at = node->getPosition();
    const engine::Size size = node->getContentSize();
    float x = at.x;
    // Kept on screen: a bubble 100 wide over a creature at x 30 would start at -20, so it stands
    // at x 60.
    if (at.x - bubble.width * 0.5f < 0.0f)
        x = bubble.width * 0.6f;
    else if (at.x + size.width * 0.5f + bubble.width * 0.5f > win.width)
        x = win.width - bubble.width * 0.6f;
    // Above the creature, or below it when it would reach past the window's top.
    float y = at.y + size.height * 0.5f + bubble.height * 0.6f;
    if (at.y + size.height * 0.5f + bubble.height * 0.5f > win.height)
        y = at.y - size.height * 0.5f - bubble.height * 0.6f;
    // Beside the mixing panel rather than under it.
    if (m_bgMazeru && m_bgMazeru->isVisible())
    {
        const float panelLeft =
            m_bgMazeru->getPositionX() - 0.5f * m_bgMazeru->getContentSize().width * m_bgMazeru->getScaleX();
        // While the mixing panel shows, the bubble stays left of it by 55% of its width.
        x = std::min(x, panelLeft - bubble.width * 0.55f);
    }
    m_fukidashi->setPosition(Vec2(x, y));
    m_fukidashi->setScale(0.8f);
    // Pops in, stays 3 s, then closes itself.
    m_fukidashi->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.07f, 1.1f), engine::ScaleTo::create(0.07f, 1.0f), engine::DelayTime::create(3.0f),
        engine::CallFunc::create([this] { closeFukidashi(); }), nullptr));
}

void AquariumScene::closeFukidashi()
{
    // Stopping actions also drops a pending close from an earlier show.
    m_fukidashi->removeAllChildrenWithCleanup(true);
    m_fukidashi->stopAllActions();
    m_fukidashi->setVisible(false);
}

void AquariumScene::dispNewTrevanid()
{
    // One effect at a time: the busy flag holds the rest in the queue.
    if (m_newTrevanidList.empty() || m_busyFlg)
        return;
    m_busyFlg = true;
    setFooterMenuEnabled(false);
    if (m_backItem)
        m_backItem->setEnabled(false);
    m_grayLayer->setVisible(true);
    // The front kind is shown; it leaves the queue once the popup has popped in.
    int id = m_newTrevanidList.front().asInt();
    RareEffectLayer* effect = RareEffectLayer::create(&id);
    if (!effect)
        return;
    // Opened at z 50 through PopupHolder, so its tag is what rareEffectClosed removes.
    PopupHolder::open(this, effect, 50);
    // The tank's own buttons would show half under the popup's lower edge.
    for (engine::Node* button : {static_cast<engine::Node*>(m_btnItem), static_cast<engine::Node*>(m_bgMazeru)})
    {
        if (button && button->isVisible())
        {
            button->setVisible(false);
            m_hiddenUnderEffect.emplace_back(button);
        }
    }
    // Flying sprites pause once the popup is in, and resume in rareEffectClosed.
    effect->runAction(engine::Sequence::create(engine::DelayTime::create(PopupHolder::kPopInSeconds),
                                               engine::CallFunc::create(
                                                   [this]
                                                   {
                                                       if (!m_newTrevanidList.empty())
                                                           m_newTrevanidList.erase(m_newTrevanidList.begin());
                                                       for (engine::Node* flying : m_effectLayer->getChildren())
                                                           flying->pause();
                                                   }),
                                               nullptr));
}

void AquariumScene::rareEffectClosed()
{
    // Hidden buttons come back before the next queued kind, if any, is shown.
    m_grayLayer->setVisible(false);
    removeChildByTag(PopupHolder::kTag, true);
    for (const engine::RefPtr<engine::Node>& button : m_hiddenUnderEffect)
        button->setVisible(true);
    m_hiddenUnderEffect.clear();
    for (engine::Node* flying : m_effectLayer->getChildren())
        flying->resume();
    m_busyFlg = false;
    // Shows the next queued kind; when it does, m_busyFlg is set again and the controls stay off.
    dispNewTrevanid();
    // Controls come back only with the queue empty and the first tutorial done.
    if (GameSettings::getInstance()->getTutorialFlg() && !m_busyFlg)
    {
        setFooterMenuEnabled(true);
        if (m_backItem)
            m_backItem->setEnabled(true);
    }
}

void AquariumScene::huntCheck()
{
    // Runs after each flight: in a tutorial, once the last catchable is caught and the bubble is
    // hidden with touches on, the next line comes.
    if (GameSettings::getInstance()->getTutorialStep() < 1 || m_trevanidLastLayer->getChildrenCount() > 0 ||
        !m_bubble || m_bubble.isVisible() || !m_touchFlg)
        return;
    m_touchFlg = false;
    // The old line is cleared before the bubble pops, so it does not show for a moment.
    if (m_serifu)
        m_serifu->clearSerifu();
    showBubble([this] { dispSerifu(); });
}

void AquariumScene::itemTapped()
{
    // An open popup blocks a second list.
    if (getChildByTag(PopupHolder::kTag))
        return;
    if (m_closeSprite)
        m_closeSprite->setVisible(true);
    // The close mark takes the back button's place while the list is open, which takes every touch meanwhile: the
    // button it stands on is not drawn under it.
    if (m_backItem)
        m_backItem->setVisible(false);
    if (m_btnItem)
    {
        m_btnItem->setVisible(false);
        m_btnItem->removeChildByTag(100, true);
    }
    // Without an item layer the close mark stays shown and both buttons stay hidden.
    ItemLayer* items = ItemLayer::create();
    if (!items)
        return;
    items->setHostBands(m_bands);
    items->setTutorialBubble(m_bubble.getSprite());
    // The list lives in a scene node tagged as the popup, so itemLayerClosed and the guard above
    // find it.
    engine::Scene* holder = engine::Scene::create();
    holder->setTag(PopupHolder::kTag);
    holder->addChild(items);
    addChild(holder, 50);
    // The mixing panel stands where the item panel opens: its button would peep out beside the panel's own.
    m_mazeruHidden = m_bgMazeru && m_bgMazeru->isVisible();
    if (m_mazeruHidden)
        m_bgMazeru->setVisible(false);
    // Its lines would be under the panel on the shorter screens: the bubble stands above it until it closes.
    engine::Sprite* area = items->getItemArea();
    // Room is made above the top edge of the item area, with its scale.
    m_bubble.makeRoomAbove(area->getPositionY() + 0.5f * area->getContentSize().height * area->getScaleY());
    // Starts the area's height plus 50 below its place and springs up in 0.07 s.
    const float rise = items->getItemArea()->getContentSize().height + 50.0f;
    items->setPosition(Vec2(0.0f, -rise));
    items->runAction(engine::EaseBackOut::create(engine::MoveBy::create(0.07f, Vec2(0.0f, rise))));
    // In a tutorial the hand hides and the item button stops taking touches; at step 4 the next
    // line shows.
    const int step = GameSettings::getInstance()->getTutorialStep();
    if (step >= 1)
    {
        if (m_hand)
            m_hand->setVisible(false);
        if (m_btnItem)
            m_btnItem->setTouchEnabled(false);
        if (step == 4)
            dispSerifu();
    }
}

void AquariumScene::itemLayerClosed()
{
    // Undoes itemTapped: close mark hidden, back and mixing panel back, bubble home.
    if (m_closeSprite)
        m_closeSprite->setVisible(false);
    if (m_backItem)
        m_backItem->setVisible(true);
    if (m_mazeruHidden)
        m_bgMazeru->setVisible(true);
    m_mazeruHidden = false;
    m_bubble.goHome();
    if (m_btnItem)
        m_btnItem->setVisible(true);
    removeChildByTag(PopupHolder::kTag, true);
    // In a tutorial the next line comes, with a burst of particles from the top middle.
    if (GameSettings::getInstance()->getTutorialStep() >= 1)
    {
        dispSerifu();
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        addParticles("moto.plist", Vec2(win.width / 2, win.height), 0, true);
    }
}

void AquariumScene::itemUseCloseTapped()
{
    // The item-use popup closes and the speed effect plays even with an empty tank.
    removeChildByTag(PopupHolder::kTag, true);
    m_grayLayer->setVisible(false);
    if (m_serifu)
        m_serifu->clearSerifu();
    const engine::Size win = aquariumWinSize();
    addParticles("speed.plist", Vec2(win.width / 2, win.height / 2), 0, true);
    // No creatures: no growth and no further line.
    if (m_trevanidLayer->getChildrenCount() == 0)
        return;
    // After 1.5 s every growing creature gains one evolution period, and the bubble shows with
    // touches on and the next line.
    runAction(engine::Sequence::create(engine::DelayTime::create(1.5f),
                                       engine::CallFunc::create(
                                           [this]
                                           {
                                               addGrowth(evolutionPeriod(), [](const ValueMap&) { return true; });
                                               showBubble(
                                                   [this]
                                                   {
                                                       m_touchFlg = true;
                                                       dispSerifu();
                                                   });
                                           }),
                                       nullptr));
}

float AquariumScene::evolutionPeriod() const
{
    // The same value dispEvolutionTime counts down to.
    return m_aquariumInfoDM->getTime(GameSettings::getInstance()->getAquariumNo(), m_aquariumLevel);
}

void AquariumScene::addGrowth(float seconds, const std::function<bool(const ValueMap&)>& takes)
{
    // Only creatures the predicate accepts gain the seconds, written back as text.
    for (Trevanid* t : growingCreatures())
    {
        if (!t)
            continue;
        ValueMap map = t->getMapInfo();
        if (!takes(map))
            continue;
        map["disp_time"] = Value(engine::StringUtils::format("%f", readDisp(map) + seconds));
        t->setMapInfo(map);
    }
}

void AquariumScene::tutorialTapped()
{
    if (!m_serifu)
        return;
    // A first tap finishes the typing; only a tap on a finished line moves the script.
    if (!m_serifu->isSerifuFinished())
    {
        m_serifu->finishSerifu();
        return;
    }
    // The blinking next mark stops and hides.
    if (engine::Sprite* mark = m_serifu->getNextMark())
    {
        mark->stopAllActions();
        mark->setVisible(false);
    }
    GSUtilSound::getInstance()->playSE("Sound_SerifuTap", false, 0.05f);
    GameSettings* settings = GameSettings::getInstance();
    const int step = settings->getTutorialStep();
    // While touches are off, a tap moves the script; with them on, only the step 12 check below
    // applies. The step is always one past the line showing.
    if (!m_touchFlg)
    {
        // After the last mixing line (dispSerifu moves step 54 to 70, then 71), a tap ends the
        // tutorial: step -1, controls back, the mixing flag set.
        if (step >= 71)
        {
            m_bubble.hide();
            m_btnItem->setEnabled(true);
            setBackEnabled(true);
            setFooterMenuEnabled(true);
            settings->setTutorialStep(-1);
            settings->setTutorialMazeruFlg(true);
            return;
        }
        // Steps 51 to 70: each tap shows the next line.
        if (step >= 51)
        {
            dispSerifu();
            return;
        }
        // After step 8's line, the tap opens the item-use popup (type 202) in place of the bubble.
        if (m_itemUseFlg && m_bubble.isVisible())
        {
            m_grayLayer->setVisible(true);
            m_bubble.hide();
            m_itemUseFlg = false;
            int type = 202;
            if (ItemUseLayer* popup = ItemUseLayer::create(&type))
            {
                popup->setHostBands(m_bands);
                PopupHolder::open(this, popup, 50);
            }
            return;
        }
        // Lines of steps 5 to 8 and 11 go on by tap; others wait for a button or a catch.
        if ((step >= 5 && step <= 8) || step == 11)
        {
            dispSerifu();
            return;
        }
    }
    // Once catchables are out at step 12, the bubble hides so they can be caught.
    if (step == 12 && m_trevanidLastLayer->getChildrenCount() > 0)
        m_bubble.hide();
}

void AquariumScene::dispSerifu()
{
    GameSettings* settings = GameSettings::getInstance();
    const int step = settings->getTutorialStep();
    const ScriptLine* line = nullptr;
    // Finds the current step's entry in the script; a step not listed shows no line but still
    // advances.
    for (const ScriptLine& entry : kScript)
    {
        if (entry.step == step)
            line = &entry;
    }
    if (line && m_serifu)
    {
        // Step 53 hides the mixing button's ring and hand; step 54 also removes the hand for good.
        if (step == 53)
        {
            m_hand->setVisible(false);
            if (engine::Node* circle = m_btnMazeru->getChildByTag(kAquariumCircleTag))
                circle->setVisible(false);
        }
        else if (step == 54)
        {
            if (engine::Node* circle = m_mtrGood->getChildByTag(kAquariumCircleTag))
                circle->setVisible(false);
            m_hand->removeFromParentAndCleanup(true);
            m_hand = nullptr;
        }
        // Shown only when the table has the line.
        if (m_tutorialDM && m_tutorialDM->getSerifuById(line->line))
        {
            m_serifu->dispTutorialSerifu(m_tutorialDM.get(), line->line, line->bubble);
        }
        else
        {
            // A missing line shows as an empty one, finished at once, and the script goes on.
            engine::logWarning("AquariumScene: no tutorial line %d", line->line);
            m_serifu->clearSerifu();
            m_serifu->finishSerifu();
        }
        // Whether checkSerifu blinks the mark once typing ends.
        m_serifu->setNextMarkFlg(line->nextMark);
        // Step 8 arms the item-use tap, 9 the catch guide; 11 and 12 show their guides half a
        // second later; 51 shows the button's ring and hand; 53 rings the good zone; 54 jumps to
        // 70.
        if (step == 8)
            m_itemUseFlg = true;
        else if (step == 9)
            m_guideFlg = true;
        else if (step == 11)
            afterHalfASecond([this] { showCatchGuide(); });
        else if (step == 12)
            afterHalfASecond([this] { showHeroineGuide(); });
        else if (step == 51)
            afterHalfASecond(
                [this]
                {
                    // A player quicker than the half second is past the line that points at the button: the
                    // next line hid them, they stay hidden.
                    if (GameSettings::getInstance()->getTutorialStep() != 52)
                        return;
                    if (engine::Node* circle = m_btnMazeru->getChildByTag(kAquariumCircleTag))
                        circle->setVisible(true);
                    if (m_hand)
                    {
                        m_hand->setVisible(true);
                        bob(m_hand);
                    }
                });
        else if (step == 53)
            addCentred(m_mtrGood, "img_circle06", kAquariumCircleTag);
        else if (step == 54)
            settings->setTutorialStep(70);
    }
    // Polls every tenth of a second until the line is typed.
    schedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::checkSerifu), 0.1f);
    // The step advances after every call, script line or not; step 54 becomes 71 here.
    settings->setTutorialStep(settings->getTutorialStep() + 1);
}

void AquariumScene::afterHalfASecond(const std::function<void()>& then)
{
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create(then), nullptr));
}

void AquariumScene::showCatchGuide()
{
    // Touches go on so the player can catch what the guide points at.
    m_guideFlg = true;
    m_touchFlg = true;
    for (engine::Node* sprite : m_trevanidLastLayer->getChildren())
    {
        engine::Sprite* circle = aquariumFrame("img_circle03");
        // Anchored at its lower left at the creature's origin and doubled, so it rings the
        // creature from there.
        circle->setAnchorPoint(Vec2::ZERO);
        circle->setScale(2.0f);
        sprite->addChild(circle);
        sprite->addChild(aquariumFrame("img_hand01"));
    }
}

void AquariumScene::showHeroineGuide()
{
    // The heroine button appears with its ring.
    m_btnNavi->setVisible(true);
    addCentred(m_btnNavi, "img_circle03", kAquariumCircleTag);
    if (!m_hand)
        return;
    // The hand moves under the heroine button, 50 points plus a quarter of its height above the
    // bottom, and bobs from there.
    m_hand->setPosition(Vec2(m_btnNavi->getPositionX(), m_hand->getContentSize().height * 0.25f + 50.0f));
    m_hand->setVisible(true);
    m_hand->stopAllActions();
    bob(m_hand);
}

void AquariumScene::checkSerifu(float)
{
    // Keeps polling until the line is typed.
    if (!m_serifu || !m_serifu->isSerifuFinished())
        return;
    if (m_serifu->getNextMarkFlg())
    {
        if (engine::Sprite* mark = m_serifu->getNextMark())
            mark->runAction(engine::RepeatForever::create(engine::Blink::create(0.6f, 1)));
    }
    // The poll ends once the line is finished, mark or not.
    unschedule(static_cast<engine::SEL_SCHEDULE>(&AquariumScene::checkSerifu));
}

void AquariumScene::saveCheckpoint(const std::function<void(SaveStep&)>& paid)
{
    // Cleared first, so a skipped write during a tutorial still ends the request.
    m_checkpointDue = false;
    GameSettings* settings = GameSettings::getInstance();
    // During a tutorial nothing is written.
    if (settings->getTutorialStep() >= 1)
        return;
    const int no = settings->getAquariumNo();
    const int64_t now = TrevanidStateRecord::now();
    settings->setShiikuPoint(m_shiikuPoint);

    std::vector<TrevanidStateRecord::Creature> growing;
    for (Trevanid* t : growingCreatures())
    {
        if (!t)
            continue;
        ValueMap map = t->getMapInfo();
        // Every creature is stamped with the same now, written back into its map before saving.
        TrevanidStateRecord::stamp(map, now);
        t->setMapInfo(map);
        growing.push_back({map, t->getMapKeizokuInfo()});
    }
    std::vector<int> finals;
    // Catchables are saved by id only; addTrevanidLast restores them at their big size.
    for (Trevanid* t : catchableCreatures())
    {
        if (t)
            finals.push_back(t->getID());
    }
    // Tank, creatures and catchables go into the settings, then the step below writes them
    // together.
    TrevanidStateRecord::saveAquarium(*settings, no, growing, finals, now);
    // One step, so a kill between two writes can neither count a catch twice nor pay for an egg twice: the
    // encyclopedia, then the tank and the points, then what the caller paid with.
    SaveStep checkpoint;
    checkpoint.addDictionary(m_zukanDM.get());
    checkpoint.addSettings();
    if (paid)
        paid(checkpoint);
    checkpoint.run();
}
