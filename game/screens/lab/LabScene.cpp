/*
 * Runs the lab hub: four aquarium cards with timer plates, a points plate, a level-up button, the
 * footer menu and, on tutorial step 0, a tutorial speech bubble. init builds the fixed parts
 * through setup; onEnter lays out and builds the cards from the position table;
 * onEnterTransitionDidFinish fills the countdown mirror and starts update, which ages it and
 * rewrites each card's countdown every frame. A tap on an open card leaves for the aquarium
 * screen, while a closed card (with the tutorial flag set) or the level-up button opens a popup in
 * a holder tagged PopupHolder::kTag over the dim layer. popupClosed undoes the dim, menus and
 * touch lock for either popup.
 */
#include "game/screens/lab/LabScene.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/Blink.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/CardinalSplineTo.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/PointArray.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/AquariumDM.h"
#include "game/data/AquariumInfoDM.h"
#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/TrevanidStateRecord.h"
#include "game/data/TutorialDM.h"
#include "game/screens/FadeToVolumeOfBGM.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LabWidgets.h"
#include "game/screens/LayerInput.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/NodeBox.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/ScreenFactory.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/Serifu.h"
#include "game/screens/aquarium/LevelupLayer.h"
#include "game/screens/lab/LabCountdown.h"

#include <algorithm>

using engine::Value;
using engine::Vec2;

namespace
{

// One card per aquarium; the card's index is also its tag in the aquarium layer.
constexpr int kCards = LabCountdown::kAquariums;
// Child tags on a card's plate and on the card; both lock-badge parts share one tag, so they are
// found by walking the children rather than by getChildByTag.
constexpr int kPlateLevelTag = 100;
constexpr int kCountdownTag = 200;
constexpr int kLockBadgeTag = 300;
constexpr int kNameTag = 400;
// Between the name and the level on a timer plate, and from the level to the plate's right edge.
constexpr float kPlateSpace = 3.0f;
// Light dim under the closed-card message; the level-up screen swaps in kLevelupBackdrop on the
// same layer.
const engine::Color4B kDimColour(0, 0, 0, 100);
// The level-up screen lies on the lab without a panel of its own: the lab under it is all but covered, only the
// points plate (above the dim layer) stays, as the screen counts the points down on it.
const engine::Color4B kLevelupBackdrop(12, 40, 92, 248);

// LayerColor takes its colour without alpha, so the alpha goes to the opacity.
void setDimColour(engine::LayerColor* dim, const engine::Color4B& colour)
{
    dim->setColor(engine::Color3B(colour.r, colour.g, colour.b));
    dim->setOpacity(colour.a);
}

/// A lock and the word "locked" on a closed card: darkened to a silhouette, a card alone does not say it is closed.
/// The card's colour and opacity do not reach its children.
void addLockBadge(engine::Sprite* card)
{
    // The word sits 18 points below the card's centre and the lock 22 above, both at z 1; if the
    // word cannot be made, nothing is added.
    const engine::Size size = card->getContentSize();
    engine::Label* word = LabWidgets::outlinedLabel("未开放", 14, engine::Color4B(0, 0, 0, 255), 2);
    if (!word)
        return;
    word->setPosition(Vec2(0.5f * size.width, 0.5f * size.height - 18.0f));
    card->addChild(word, 1, kLockBadgeTag);
    if (engine::Sprite* lock = engine::Sprite::createWithSpriteFrameName("ico_rock.png"))
    {
        lock->setScale(1.5f);
        lock->setPosition(Vec2(0.5f * size.width, 0.5f * size.height + 22.0f));
        card->addChild(lock, 1, kLockBadgeTag);
    }
}

/// The tank's name and level side by side on its timer plate: the level after the name, and both smaller where
/// together they are wider than the plate (a long name, a two-digit level).
void fitPlateLine(engine::Node* plate)
{
    // Both labels are put on the plate by buildCard; a plate missing either is left as it is.
    auto* name = dynamic_cast<engine::Label*>(plate->getChildByTag(kNameTag));
    auto* level = dynamic_cast<engine::Label*>(plate->getChildByTag(kPlateLevelTag));
    if (!name || !level)
        return;
    // Measured from the name's middle; a name wider than twice the level would run under it, so the level then
    // follows the name a space apart. The plate's own spaces stand in for the gap, and the line shrinks as far as
    // the plate needs.
    const float nameWidth = name->getContentSize().width;
    const float levelX = std::max(0.5f * nameWidth + level->getContentSize().width, nameWidth + kPlateSpace);
    const float scale = LayoutFit::scaleToFit(levelX + level->getContentSize().width, name->getPositionX(),
                                              plate->getContentSize().width - kPlateSpace);
    // Name and level share one scale so the two stay the same size.
    name->setScale(scale);
    level->setScale(scale);
    // The level's offset from the name grows with the scale, so the gap shrinks with the text.
    level->setPosition(Vec2(name->getPositionX() + scale * levelX, name->getPositionY()));
}

// A card's window place on tall screens and on others, and its timer plate's place in the card
// (the plate is anchored at its right middle).
struct CardPlace
{
    Vec2 tall;
    Vec2 other;
    Vec2 plate;
};

const CardPlace kCardPlaces[kCards] = {
    {{240, 140}, {250, 198}, {100, 20}},
    {{60, 268}, {70, 300}, {100, 16}},
    {{87, 136}, {87, 189}, {100, 18}},
    {{220, 302}, {224, 338}, {160, 116}},
};

void setFooterEnabled(engine::Node* screen, bool enabled)
{
    // The footer is looked up by component name; without it or its menu this does nothing.
    auto* footer = dynamic_cast<MenuComponent*>(screen->getComponent("MenuComponent"));
    if (footer && footer->getMenu())
        footer->getMenu()->setEnabled(enabled);
}

} // namespace

LabScene* LabScene::create()
{
    auto* layer = new (std::nothrow) LabScene();
    // finishCreate is given init's result, so a failed init yields no layer.
    return engine::finishCreate(layer, layer && layer->init());
}

engine::Scene* LabScene::createScene()
{
    return ScreenFactory::createScene<LabScene>();
}

LabScene::~LabScene() = default;

bool LabScene::init()
{
    if (!engine::Layer::init())
        return false;
    setName("LabScene");

    LayerInput::listenToTouches(this);
    LayerInput::listenToKeys(this);

    setup();
    // The footer ad shows exactly when the tutorial flag is set.
    GSUtil::getInstance()->setFooterAdVisible(GameSettings::getInstance()->getTutorialFlg());
    return true;
}

void LabScene::setup()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    if (engine::Sprite* background = engine::Sprite::create("GameLabo.png"))
    {
        background->setAnchorPoint(Vec2(0.5f, 0.0f));
        background->setPosition(Vec2(0.5f * win.width, 0.0f));
        addChild(background, -100);
    }

    // An empty sprite stands in when the frame is missing, so the layout below never meets a null
    // title.
    m_title = engine::Sprite::createWithSpriteFrameName("ttl_ikusei.png");
    if (!m_title)
        m_title = engine::Sprite::create();
    m_title->setAnchorPoint(Vec2(0.0f, 0.5f));
    m_title->setPosition(Vec2(10.0f, win.height - m_title->getContentSize().height + 5.0f));
    addChild(m_title, 0);

    m_pointsPlate = engine::Sprite::createWithSpriteFrameName("bg_skPoint.png");
    if (!m_pointsPlate)
        m_pointsPlate = engine::Sprite::create();
    // 1.3 title widths right of the title's left edge, at the title's height.
    m_pointsPlate->setPosition(
        Vec2(m_title->getPositionX() + 1.3f * m_title->getContentSize().width, m_title->getPositionY()));
    // z 60: above the dim layer at 50 (level-up), below it at 70 (closed-card message).
    addChild(m_pointsPlate, 60);

    m_aquariumLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    // On a pad the cards shrink to 0.9 and drop 30 points; onTouchEnded applies both to its hit
    // boxes.
    if (GSUtilIOS::isPad())
    {
        m_aquariumLayer->setScale(0.9f);
        m_aquariumLayer->setPositionY(-30.0f);
    }
    addChild(m_aquariumLayer, 0);

    m_levelupMenu = engine::Menu::create();
    m_levelupMenu->setPosition(Vec2::ZERO);
    if (engine::MenuItemSprite* button =
            LabWidgets::frameButton("btn_levelUp.png", [this](engine::Ref*) { levelupTapped(); }))
    {
        button->setPosition(Vec2(win.width - 0.6f * button->getContentSize().width, m_title->getPositionY() - 2.0f));
        m_levelupMenu->addChild(button);
    }
    addChild(m_levelupMenu, 0);

    m_aquariumData.reset(AquariumDM::create());
    m_aquariumInfo.reset(AquariumInfoDM::create());

    int tab = 2;
    if (MenuComponent* footer = MenuComponent::create(&tab))
        addComponent(footer);

    // z 50 and hidden; the popups reorder and recolour it before showing it.
    m_dimLayer = engine::LayerColor::create(kDimColour);
    m_dimLayer->setVisible(false);
    addChild(m_dimLayer, 50);

    m_pointsLabel = LabWidgets::outlinedLabel(LabWidgets::pointsText(GameSettings::getInstance()->getShiikuPoint()), 12,
                                              engine::Color4B(0, 0, 0, 255), 1);
    if (m_pointsLabel)
    {
        m_pointsLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
        m_pointsLabel->setPosition(Vec2(m_pointsPlate->getContentSize().width - 6.0f, 9.0f));
        m_pointsPlate->addChild(m_pointsLabel, 0);
    }

    // One flag per card, stored as "0"/"1" and read with asBool; set only here, so each card's
    // bell rings at most once per lab scene.
    for (int i = 0; i < kCards; ++i)
        m_bells[engine::StringUtils::format("bell_%d", i)] = Value("0");
}

bool LabScene::isAquariumOpen(int i) const
{
    if (!m_aquariumData)
        return false;
    // A card counts as open when the aquarium data holds "AquariumID_<i>"; with no data none is
    // open (callers treat card 0 as always open).
    return m_aquariumData->getAquariumData()->objectForKey(engine::StringUtils::format("AquariumID_%d", i)) != nullptr;
}

void LabScene::setTrevanidSaveMap(const engine::ValueMap& map)
{
    // Skipped when given its own map, which would otherwise copy onto itself.
    if (&map != &m_mirror)
        m_mirror = map;
}

void LabScene::setAquariumPosMap(const engine::ValueMap& map)
{
    if (&map != &m_positions)
        m_positions = map;
}

void LabScene::onEnter()
{
    engine::Layer::onEnter();
    GameSettings* settings = GameSettings::getInstance();
    // The footer is built by now.
    const engine::Node* levelup = m_levelupMenu->getChildren().empty() ? nullptr : m_levelupMenu->getChildren().at(0);
    m_bands = MenuComponent::measureBands(this, ScreenBands::lowestBottom({m_title, m_pointsPlate, levelup}));

    const bool tall = settings->getTallScreenFlg();
    // Rebuilt on each entry from the table: x is stored as an integer string, y as a "%f" string,
    // and buildCard reads both back with asFloat.
    m_positions.clear();
    for (int i = 0; i < kCards; ++i)
    {
        const Vec2& stored = tall ? kCardPlaces[i].tall : kCardPlaces[i].other;
        m_positions[engine::StringUtils::format("pos_px_%d", i)] =
            Value(engine::StringUtils::format("%d", static_cast<int>(stored.x)));
        m_positions[engine::StringUtils::format("pos_py_%d", i)] = Value(engine::StringUtils::format("%f", stored.y));
    }
    // Old cards are removed first so entering again does not stack a second set.
    m_aquariumLayer->removeAllChildren();
    for (int i = 0; i < kCards; ++i)
        buildCard(i);

    // Tutorial step 0: menus stay off and the bubble is built hidden; it pops in once the
    // transition ends, and touches on cards come on at step 2.
    if (settings->getTutorialStep() == 0)
    {
        setMenusEnabled(false);
        m_tutorial.reset(TutorialDM::create());
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        m_serifuBg = engine::Sprite::create("bg_tutorial_srif_100.png");
        if (!m_serifuBg)
            m_serifuBg = engine::Sprite::create();
        m_serifuBg->setPosition(Vec2(0.5f * win.width, m_title->getPositionY() - m_serifuBg->getContentSize().height));
        m_serifuBg->setVisible(false);
        addChild(m_serifuBg, 0);
        // The Serifu is made once and reused if the scene is entered again.
        if (!m_serifu)
            m_serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
        m_serifu->initTutorial(m_serifuBg);
    }
    else
    {
        m_touchEnabled = true;
    }
}

void LabScene::buildCard(int i)
{
    engine::Sprite* card =
        engine::Sprite::createWithSpriteFrameName(engine::StringUtils::format("Aquarium10%d.png", i));
    if (!card)
        card = engine::Sprite::create();
    float x = m_positions[engine::StringUtils::format("pos_px_%d", i)].asFloat();
    float y = m_positions[engine::StringUtils::format("pos_py_%d", i)].asFloat();
    // Tall screens add 50 points on top of the tall-screen place.
    if (GameSettings::getInstance()->getTallScreenFlg())
        y += 50.0f;
    card->setPosition(Vec2(x, y));
    card->setTag(i);

    engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName("bg_timer.png");
    if (!plate)
        plate = engine::Sprite::create();
    plate->setAnchorPoint(Vec2(1.0f, 0.5f));
    plate->setPosition(kCardPlaces[i].plate);
    // The plate is the card's first child; countdownLabel and setCardLevel rely on that order.
    card->addChild(plate, 0);
    const engine::Size plateSize = plate->getContentSize();

    const engine::Color4B blue(0, 131, 215, 255);
    // Without the info data the name is empty.
    const std::string name = m_aquariumInfo ? m_aquariumInfo->getAquariumInfo(i)["name"].asString() : std::string();
    engine::Label* nameLabel = LabWidgets::outlinedLabel(name, 13, blue, 2);
    engine::Label* levelLabel = LabWidgets::outlinedLabel(
        engine::StringUtils::format("Lv%d", GameSettings::getInstance()->getAquariumLevel(i)), 15, blue, 2);
    // Empty until the first update; wrapped at 95% of the plate width and centred.
    engine::Label* countdown = engine::Label::createWithTTF(
        "", GameFonts::kHeavy, 10, engine::Size(0.95f * plateSize.width, 0.0f), engine::TextHAlignment::CENTER);
    // If any label fails, the plate keeps no text; countdownLabel then returns null and update
    // skips that card.
    if (nameLabel && levelLabel && countdown)
    {
        nameLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
        nameLabel->setPosition(Vec2(0.0f, 0.9f * plateSize.height));
        plate->addChild(nameLabel, 0, kNameTag);
        levelLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
        plate->addChild(levelLabel, 0, kPlateLevelTag);
        fitPlateLine(plate);
        countdown->setPosition(Vec2(0.5f * plateSize.width, 8.0f));
        plate->addChild(countdown, 0, kCountdownTag);
    }

    // Card 0 is never locked. A locked card is darkened to opacity 120, which onTouchEnded reads
    // as closed (open cards keep 255).
    if (i != 0 && !isAquariumOpen(i))
    {
        card->setColor(engine::Color3B(0, 0, 0));
        card->setOpacity(120);
        plate->setVisible(false);
        addLockBadge(card);
    }
    m_aquariumLayer->addChild(card, 0, i);
    // Done after the plate and badge are in, so the measured box includes them.
    keepInWindow(card);
}

void LabScene::keepInWindow(engine::Node* card)
{
    // A card placed flush with the window's side would put its plate's text on the edge: it comes in by the gap
    // (the places are the same on every width, the windows are not).
    const engine::Rect box = NodeBox::withDescendants(card, true);
    const float width = engine::Director::getInstance()->getWinSize().width;
    const LayoutFit::Result fitted = LayoutFit::keepBetween({box.size.width, box.getMidX()}, 0.0f, width);
    // The card moves sideways by however far the fitted centre is from its current one.
    card->setPositionX(card->getPositionX() + (fitted.centre - box.getMidX()));
}

void LabScene::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    GameSettings* settings = GameSettings::getInstance();
    // Music restarts only when the tutorial flag is set and the saved room type is not 1: fade out
    // over 1 s, play the room music at 0.6, then fade to 0.3 over 2 s. The room type is then set
    // to 1.
    if (settings->getTutorialFlg() && settings->getRoomType() != 1)
    {
        runAction(engine::Sequence::create(FadeToVolumeOfBGM::create(1.0f, 0.0f, false),
                                           engine::CallFunc::create(
                                               [this]
                                               {
                                                   GSUtilSound::getInstance()->playBGM("BGMRoom", true, 0.6f);
                                                   runAction(FadeToVolumeOfBGM::create(2.0f, 0.3f, false));
                                               }),
                                           nullptr));
    }
    settings->setRoomType(1);

    // Filled before scheduleUpdate, so the first update already has every creature aged to now.
    m_mirror = LabCountdown::fillMirror(*settings, TrevanidStateRecord::now());

    // The bubble exists only on tutorial step 0.
    if (m_serifuBg)
    {
        // A closed card's badge half under the bubble reads as a cut word: the bubble hides the whole badge.
        const engine::Rect bubble = NodeBox::world(m_serifuBg);
        for (engine::Node* card : m_aquariumLayer->getChildren())
        {
            // First pass: does any badge part reach the bubble? Second pass hides both parts, so
            // the lock never shows without its word.
            bool covered = false;
            for (engine::Node* part : card->getChildren())
                covered = covered || (part->getTag() == kLockBadgeTag && NodeBox::world(part).intersectsRect(bubble));
            for (engine::Node* part : card->getChildren())
            {
                if (covered && part->getTag() == kLockBadgeTag)
                    part->setVisible(false);
            }
        }
        m_serifuBg->setVisible(true);
        m_serifuBg->setScale(0.8f);
        // Pops from 0.8 to 1.1 to 1.0 in 0.14 s, waits 0.5 s, then shows the first tutorial line.
        m_serifuBg->runAction(engine::Sequence::create(
            engine::ScaleTo::create(0.07f, 1.1f), engine::ScaleTo::create(0.07f, 1.0f), engine::DelayTime::create(0.5f),
            engine::CallFunc::create([this] { dispTutorialStep(); }), nullptr));
    }
    scheduleUpdate();
}

engine::Label* LabScene::countdownLabel(int i) const
{
    engine::Node* card = m_aquariumLayer ? m_aquariumLayer->getChildByTag(i) : nullptr;
    if (!card || card->getChildren().empty())
        return nullptr;
    // The plate is the first child, added before any badge part.
    return dynamic_cast<engine::Label*>(card->getChildren().at(0)->getChildByTag(kCountdownTag));
}

void LabScene::setCardLevel(int i, int level)
{
    engine::Node* card = m_aquariumLayer ? m_aquariumLayer->getChildByTag(i) : nullptr;
    if (!card || card->getChildren().empty())
        return;
    engine::Node* plate = card->getChildren().at(0);
    if (auto* label = dynamic_cast<engine::Label*>(plate->getChildByTag(kPlateLevelTag)))
    {
        label->setString(engine::StringUtils::format("Lv%d", level));
        // Refitted because the level's width can change, e.g. "Lv9" to "Lv10".
        fitPlateLine(plate);
    }
}

void LabScene::update(float dt)
{
    GameSettings* settings = GameSettings::getInstance();
    // Back from the background: away time is added on this one frame only, as the flag is cleared
    // at the end.
    const bool back = settings->getBackgroundFlg();
    const int64_t now = TrevanidStateRecord::now();
    for (int i = 0; i < kCards; ++i)
    {
        engine::Label* label = countdownLabel(i);
        LabCountdown::Display display;
        // A card counts down only when it is open and the mirror holds at least one saved
        // creature.
        const bool counting = LabCountdown::count(m_mirror, i) >= 1 && (i == 0 || isAquariumOpen(i));
        const double growth =
            counting && m_aquariumInfo ? m_aquariumInfo->getTime(i, settings->getAquariumLevel(i)) : 0.0;
        const double left = counting ? LabCountdown::advance(m_mirror, i, growth, dt, back, now) : 0.0;
        // A tank left until all its creatures died is empty once opened: it asks for powder, not for a visit.
        if (!counting || LabCountdown::living(m_mirror, i) < 1)
        {
            display = LabCountdown::sowDisplay();
        }
        else
        {
            display = LabCountdown::remainingDisplay(left);
            const std::string bell = engine::StringUtils::format("bell_%d", i);
            // Rings at 0.2 volume the first time a card turns ready.
            if (display.ready && !m_bells[bell].asBool())
            {
                m_bells[bell] = Value("1");
                GSUtilSound::getInstance()->playSE("Sound_Bell", false, 0.2f);
            }
        }
        // Each text has one look: restyle only when the text changes.
        if (!label || label->getString() == display.text)
            continue;
        label->setString(display.text);
        label->enableOutline(display.outline, 1);
        label->setTextColor(display.colour);
    }
    if (back)
        settings->setBackgroundFlg(false);
}

void LabScene::setMenusEnabled(bool enabled)
{
    setFooterEnabled(this, enabled);
    if (m_levelupMenu)
        m_levelupMenu->setEnabled(enabled);
}

void LabScene::dispTutorialStep()
{
    GameSettings* settings = GameSettings::getInstance();
    const int step = settings->getTutorialStep();
    if (m_serifu && step >= 0 && step <= 2)
    {
        m_serifu->dispTutorialSerifu(m_tutorial.get(), 100 + step, 0);
        if (step == 2)
        {
            m_serifu->setNextMarkFlg(false);
            engine::Node* card = m_aquariumLayer->getChildByTag(0);
            engine::Sprite* circle = engine::Sprite::createWithSpriteFrameName("img_circle01");
            engine::Sprite* hand = engine::Sprite::createWithSpriteFrameName("img_hand01");
            if (card && circle && hand)
            {
                const engine::Size size = card->getContentSize();
                circle->setPosition(Vec2(0.5f * size.width, 0.5f * size.height));
                card->addChild(circle);
                // At the card's lower right, 20 points in: the hand points up and to the left at the ring, and
                // stays off the timer plate's countdown at the lower left.
                const Vec2 at(size.width - 20.0f, 0.5f * hand->getContentSize().height);
                hand->setPosition(at);
                card->addChild(hand);
                hand->setScale(0.8f);
                // Five points alternating 5 below and 5 above `at`: the hand bobs up and down, one
                // pass every 5 s.
                engine::PointArray* path = engine::PointArray::create(5);
                for (int k = 0; k < 5; ++k)
                    path->addControlPoint(Vec2(at.x, at.y + (k % 2 == 0 ? -5.0f : 5.0f)));
                hand->runAction(engine::Spawn::create(
                    engine::Sequence::create(engine::ScaleTo::create(0.07f, 1.1f), engine::ScaleTo::create(0.07f, 1.0f),
                                             nullptr),
                    engine::RepeatForever::create(engine::CardinalSplineTo::create(5.0f, path, 0.0f)), nullptr));
            }
            m_touchEnabled = true;
        }
    }
    schedule(static_cast<engine::SEL_SCHEDULE>(&LabScene::tutorialTick), 0.1f);
    settings->setTutorialStep(step + 1);
}

// Polls every 0.1 s until the line has finished, then blinks the next mark if the line wants one
// and stops polling.
void LabScene::tutorialTick(float)
{
    if (!m_serifu || !m_serifu->isSerifuFinished())
        return;
    if (m_serifu->getNextMarkFlg())
    {
        if (engine::Sprite* mark = m_serifu->getNextMark())
            mark->runAction(engine::RepeatForever::create(engine::Blink::create(0.6f, 1)));
    }
    unschedule(static_cast<engine::SEL_SCHEDULE>(&LabScene::tutorialTick));
}

bool LabScene::onTouchBegan(engine::Touch*, engine::Event*)
{
    // From step 1 on, a tap either skips to the end of the current line or, once it has finished,
    // hides the mark; only before touches are on does it show the next step.
    if (GameSettings::getInstance()->getTutorialStep() >= 1 && m_serifu)
    {
        if (m_serifu->isSerifuFinished())
        {
            if (engine::Sprite* mark = m_serifu->getNextMark())
            {
                mark->stopAllActions();
                mark->setVisible(false);
            }
            GSUtilSound::getInstance()->playSE("Sound_SerifuTap", false, 0.05f);
            if (!m_touchEnabled)
                dispTutorialStep();
        }
        else
        {
            m_serifu->finishSerifu();
        }
    }
    // Always claims the touch so onTouchEnded is called.
    return true;
}

void LabScene::onTouchMoved(engine::Touch*, engine::Event*) {}

void LabScene::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    if (!m_touchEnabled)
        return;
    const Vec2 point = engine::Director::getInstance()->convertToGL(touch->getLocationInView());
    // Hit boxes are built in window space: card size times the layer's scale, lifted by the
    // layer's y offset, around the card's position as its centre.
    const float k = m_aquariumLayer->getScale();
    const float lift = m_aquariumLayer->getPositionY();
    for (engine::Node* card : m_aquariumLayer->getChildren())
    {
        const engine::Size size = card->getContentSize();
        const engine::Rect box(card->getPositionX() - 0.5f * size.width * k,
                               card->getPositionY() - 0.5f * size.height * k + lift, size.width * k, size.height * k);
        if (!box.containsPoint(point))
            continue;
        // The first card hit wins; opacity 255 tells an open card from a locked one (120).
        openCard(card->getTag(), card->getOpacity() == 255);
        return;
    }
}

void LabScene::openCard(int tag, bool open)
{
    GameSettings* settings = GameSettings::getInstance();
    if (open)
    {
        // Touches go off so a second tap cannot start another scene change during the 0.5 s fade.
        m_touchEnabled = false;
        settings->setAquariumNo(tag);
        GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
        engine::Director::getInstance()->replaceScene(
            engine::TransitionFade::create(0.5f, ScreenRegistry::createScene("AquariumScene")));
        return;
    }
    // A locked card responds only while the tutorial flag is set.
    if (!settings->getTutorialFlg())
        return;
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // z 70 covers the points plate too; the message type is 900 plus the card's index.
    reorderChild(m_dimLayer, 70);
    setDimColour(m_dimLayer, kDimColour);
    m_dimLayer->setVisible(true);
    setMenusEnabled(false);
    m_touchEnabled = false;
    engine::Scene* holder = engine::Scene::create();
    int type = 900 + tag;
    if (MessageLayer* message = MessageLayer::create(&type))
    {
        holder->addChild(message);
        LabWidgets::popIn(message);
    }
    addChild(holder, 80, PopupHolder::kTag);
}

void LabScene::levelupTapped()
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // z 50 keeps the points plate (60) above the backdrop; the holder goes to z 200.
    reorderChild(m_dimLayer, 50);
    setDimColour(m_dimLayer, kLevelupBackdrop);
    m_dimLayer->setVisible(true);
    setMenusEnabled(false);
    m_touchEnabled = false;
    engine::Scene* holder = engine::Scene::create();
    if (engine::Layer* levelup = LevelupLayer::create())
        holder->addChild(levelup);
    addChild(holder, 200, PopupHolder::kTag);
}

void LabScene::popupClosed()
{
    // Shared by both popups: undoes the dim, menus and touch lock, then removes the holder by its
    // tag.
    m_dimLayer->setVisible(false);
    setMenusEnabled(true);
    m_touchEnabled = true;
    removeChildByTag(PopupHolder::kTag, true);
}

void LabScene::onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event*)
{
    if (key != engine::EventKeyboard::KeyCode::KEY_BACK)
        return;
    // Everything is saved before the back key is handled.
    GSUtilScreens::getInstance()->saveAll();
    GSUtilScreens::getInstance()->onBackKey();
}
