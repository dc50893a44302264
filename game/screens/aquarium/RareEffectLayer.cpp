/*
 * Shows the popup for a newly caught creature: a panel chosen by its rarity, its big image with
 * title lines, OK and share buttons, and short cry texts that fade in and out at random free
 * spots. init(data) reads the creature id, takes the next generation number and seeds the cry
 * generator from it, then setup builds panel, creature, buttons and dim layer in that order, since
 * each later step reads what the earlier ones made. Up to five cry chains renew themselves while
 * the layer lives. Sharing captures the screen asynchronously and checks the generation before
 * touching the layer again; a message popup disables the menu until popupClosed.
 */
#include "game/screens/aquarium/RareEffectLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ScreenCapture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateBy.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidLastInfoDM.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/aquarium/AquariumScene.h"

#include <algorithm>
#include <cmath>

using engine::Vec2;

namespace
{

// Counts the layers made; each init takes the next value, so a capture callback can tell its own
// layer from a later one that is live by then.
unsigned s_rareEffectGenerations = 0;

constexpr const char* kStoreLink = "https://apple.co/orvantis";
constexpr const char* kVoiceActor = "Orvantis_CV";

// The panel image and the arrival sound of one rarity.
struct Rarity
{
    const char* panel;
    const char* fanfare;
};

// Indexed by rarity minus one, so rarities 1 to 4 map to entries 0 to 3; setup uses entry 0 for
// any other rarity.
const Rarity kRareEffectRarities[] = {
    {"bg_newcam_100.png", "Sound_GetN"},
    {"bg_newcam_100.png", "Sound_GetR"},
    {"bg_newcam_101.png", "Sound_GetSR"},
    {"bg_newcam_101.png", "Sound_GetSSR"},
};

/// `node`'s box in the space of `space`.
engine::Rect boxIn(const engine::Node* node, const engine::Node* space)
{
    const engine::Size size = node->getContentSize();
    // Both corners pass through world space, so scales and nested parents are taken in; min and
    // abs keep the rect valid when a flip swaps the corners.
    const Vec2 a = space->convertToNodeSpace(node->convertToWorldSpace(Vec2(0.0f, 0.0f)));
    const Vec2 b = space->convertToNodeSpace(node->convertToWorldSpace(Vec2(size.width, size.height)));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool knownRarity(int rareLv)
{
    return rareLv >= 1 && rareLv <= 4;
}

engine::Sprite* imageOrEmpty(const std::string& file)
{
    // A missing image gives an empty sprite, so callers can place and parent the result without a
    // null check; the miss is only logged.
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite)
    {
        engine::logWarning("RareEffectLayer: no image \"%s\"", file.c_str());
        sprite = engine::Sprite::create();
    }
    return sprite;
}

engine::MenuItemSprite* rareFrameButton(const std::string& frame, const std::function<void()>& tapped)
{
    // Both states use the same frame, the pressed one darkened to 166 of 255 per channel; missing
    // frames give empty sprites, so the button exists but shows nothing.
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(frame);
    engine::Sprite* pressed = engine::Sprite::createWithSpriteFrameName(frame);
    if (!normal || !pressed)
    {
        engine::logWarning("RareEffectLayer: no frame \"%s\"", frame.c_str());
        normal = engine::Sprite::create();
        pressed = engine::Sprite::create();
    }
    pressed->setColor(engine::Color3B(166, 166, 166));
    return engine::MenuItemSprite::create(normal, pressed, [tapped](engine::Ref*) { tapped(); });
}

std::string creatureName(int id)
{
    // Finds the creature's type in the info table, then the name in the type table; a missing type
    // or name gives an empty string.
    TrevanidLastInfoDM* creatures = TrevanidLastInfoDM::create();
    TrevanidDM* kinds = TrevanidDM::create();
    const engine::ValueMap row = creatures->getInfoById(id);
    auto type = row.find("type");
    const engine::ValueMap master =
        type == row.end() ? engine::ValueMap() : kinds->getInfoByTypeno(type->second.asInt());
    auto name = master.find("name");
    return name == master.end() ? std::string() : name->second.asString();
}

} // namespace

RareEffectLayer* RareEffectLayer::create(void* data)
{
    // A null data fails creation before init dereferences it; data must point to an int creature
    // id, which init reads once.
    auto* layer = new (std::nothrow) RareEffectLayer();
    return engine::finishCreate(layer, layer && data && layer->init(data));
}

RareEffectLayer::~RareEffectLayer() = default;

bool RareEffectLayer::init()
{
    // Only sizes the layer to the window; create goes through init(data) instead.
    setContentSize(engine::Director::getInstance()->getWinSize());
    return true;
}

bool RareEffectLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    // Claims each touch that begins here, so the moved and ended handlers, which do nothing,
    // receive it.
    return true;
}

void RareEffectLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void RareEffectLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

bool RareEffectLayer::init(void* data)
{
    if (!engine::Layer::init())
        return false;
    LayerInput::listenToTouches(this);
    m_creatureId = *static_cast<int*>(data);
    // Generation and seed are set before setup, because setup's cry delays already draw from the
    // generator.
    m_generation = ++s_rareEffectGenerations;
    m_cryRandom.seed(GSUtil::getInstance()->seedFor(m_generation));
    setup();
    // Comes after setup, once every member the callbacks use has been made.
    makeLive();
    return true;
}

std::string RareEffectLayer::cryText(int rareLv)
{
    // One fixed text per rarity 1 to 4; any other rarity gives an empty string, so its cries are
    // blank labels.
    switch (rareLv)
    {
    case 1:
        return "唔呐…";
    case 2:
        return "唔啾…";
    case 3:
        return "呶啦…";
    case 4:
        return "莫嘬…";
    default:
        return std::string();
    }
}

std::string RareEffectLayer::shareText(const std::string& name)
{
    // The creature name leads the text, followed by the store link and fixed tags; an empty name
    // leaves the text starting with GET.
    return engine::StringUtils::format("%sGET！【iPhone版 %s】 #%s #Orvantis #Dravik", name.c_str(), kStoreLink,
                                       kVoiceActor);
}

void RareEffectLayer::setup()
{
    TrevanidLastInfoDM* creatures = TrevanidLastInfoDM::create();
    TrevanidDM* kinds = TrevanidDM::create();
    const engine::ValueMap row = creatures->getInfoById(m_creatureId);
    auto rareIt = row.find("rareLv");
    // A missing rareLv reads as 0, an unknown rarity: rarity 1's panel, but no fanfare, no title,
    // no subtitle and blank cries.
    const int rareLv = rareIt == row.end() ? 0 : rareIt->second.asInt();
    const bool known = knownRarity(rareLv);
    if (!known)
        engine::logWarning("RareEffectLayer: creature %d has rarity %d, outside 1-4; shown as rarity 1", m_creatureId,
                           rareLv);
    const Rarity& rarity = kRareEffectRarities[known ? rareLv - 1 : 0];
    auto type = row.find("type");
    const engine::ValueMap master =
        type == row.end() ? engine::ValueMap() : kinds->getInfoByTypeno(type->second.asInt());

    // Order matters: addCreature hangs the image from the title's y, addButtons reads the panel
    // height, and offerBonusNotice needs m_menu.
    const float titleY = addPanel(rarity.panel, rareLv, known);
    startCries(rareLv);
    if (known)
        GSUtilSound::getInstance()->playSE(rarity.fanfare, false, 0.8f);
    auto nameIt = master.find("name");
    addCreature(rareLv, known, nameIt == master.end() ? std::string() : nameIt->second.asString(), titleY);
    addButtons();
    offerBonusNotice();
}

float RareEffectLayer::addPanel(const char* image, int rareLv, bool known)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_panel = imageOrEmpty(image);
    m_panel->setOpacity(180);
    m_panel->setAnchorPoint(Vec2(0.5f, 1.0f));
    m_panel->setPosition(Vec2(win.width * 0.5f, win.height));
    addChild(m_panel);
    const engine::Size panel = m_panel->getContentSize();

    // A clear layer on the panel holding only the cries, so findCrySpot can treat all its children
    // as taken.
    m_effectLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    m_panel->addChild(m_effectLayer);

    // Without a title the creature hangs from the panel's top; with one, e.g. a 600-high panel and
    // 80-high title, titleY is 520 and the title's middle sits there.
    float titleY = panel.height;
    if (known)
    {
        engine::Sprite* title =
            engine::Sprite::createWithSpriteFrameName(engine::StringUtils::format("txt_rare_10%d.png", rareLv));
        if (title)
        {
            title->setAnchorPoint(Vec2(0.0f, 0.5f));
            titleY = panel.height - title->getContentSize().height;
            title->setPosition(Vec2(15.0f, titleY));
            m_panel->addChild(title, 100);
            // Cries keep clear of the title.
            m_keptClear.push_back(title);
        }
        else
        {
            engine::logWarning("RareEffectLayer: no frame \"txt_rare_10%d.png\"", rareLv);
        }
    }
    return titleY;
}

void RareEffectLayer::startCries(int rareLv)
{
    // Five cry chains, each starting within the first second; dispEffectFont renews each chain.
    for (int i = 0; i < 5; ++i)
    {
        runAction(engine::Sequence::create(engine::DelayTime::create(cryFloat(0.0f, 1.0f)),
                                           engine::CallFunc::create([this, rareLv] { dispEffectFont(rareLv); }),
                                           nullptr));
    }
}

void RareEffectLayer::addCreature(int rareLv, bool known, const std::string& name, float titleY)
{
    const bool pad = GameSettings::getInstance()->getPadFlg();
    const engine::Size panel = m_panel->getContentSize();
    m_creatureImage = imageOrEmpty(engine::StringUtils::format("big/cb_1%02d.png", m_creatureId));
    m_creatureImage->setAnchorPoint(Vec2(0.5f, 1.0f));
    // On a pad the image's top sits 25 above titleY, otherwise 25 below.
    m_creatureImage->setPosition(Vec2(panel.width * 0.5f, pad ? titleY + 25.0f : titleY - 25.0f));
    m_panel->addChild(m_creatureImage, 10);
    m_keptClear.push_back(m_creatureImage);
    const engine::Size image = m_creatureImage->getContentSize();

    // Rarity 4 alone gets the band over the panel and a light behind the creature that turns once
    // every 5 seconds.
    if (rareLv == 4)
    {
        engine::Sprite* band = imageOrEmpty("bg_right01.png");
        band->setAnchorPoint(Vec2(0.0f, 1.0f));
        band->setPosition(Vec2(0.0f, panel.height));
        m_panel->addChild(band);
        engine::Sprite* light = imageOrEmpty("bg_right02.png");
        light->setPosition(Vec2(image.width / 2, image.height / 2));
        m_creatureImage->addChild(light, -1);
        light->runAction(engine::RepeatForever::create(engine::RotateBy::create(5.0f, 360.0f)));
    }

    float subtitleY = 0.0f;
    if (known)
    {
        engine::Sprite* subtitle = imageOrEmpty(engine::StringUtils::format("txt_newcam_10%d.png", rareLv));
        // The subtitle's middle sits below the image's foot by half (phone) or a quarter (pad) of
        // its height; e.g. a 40-high subtitle on a phone sits at -20, putting the name line at
        // -85.
        subtitleY = subtitle->getContentSize().height * (pad ? -0.25f : -0.5f);
        subtitle->setPosition(Vec2(image.width * 0.5f, subtitleY));
        m_creatureImage->addChild(subtitle, 10);
        m_keptClear.push_back(subtitle);
    }

    // Without a known rarity subtitleY stays 0, so the line sits 65 below the image's foot; a
    // label that cannot be made is skipped.
    if (engine::Label* line =
            engine::Label::createWithTTF(engine::StringUtils::format("%sGET!", name.c_str()), GameFonts::kHeavy, 16))
    {
        line->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
        line->setPosition(Vec2(image.width * 0.5f, subtitleY - 65.0f));
        m_creatureImage->addChild(line);
        m_keptClear.push_back(line);
        // Colours the name inside the line; an empty name has nothing to colour.
        if (!name.empty())
            GSUtilScreens::getInstance()->colorKeyWord(line, name, engine::Color3B(255, 255, 0));
    }
}

void RareEffectLayer::addButtons()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_shareButton = rareFrameButton("btn_twitter.png", [this] { tweetTapped(); });
    const engine::Size share = m_shareButton->getContentSize();
    // Top right corner, inset by 0.7 of the button's own size.
    m_shareButton->setPosition(Vec2(win.width - share.width * 0.7f, win.height - share.height * 0.7f));
    m_okButton = rareFrameButton("btn_ok.png", [this] { okTapped(); });
    // Inside the panel where it ends above the footer, rather than on the footer's tabs.
    const float okHeight = m_okButton->getContentSize().height;
    const float panelBottom = win.height - m_panel->getContentSize().height;
    // E.g. window 960 high, panel 700, OK 60: panelBottom is 260, giving 305 against 110, so the
    // button sits at 305.
    m_okButton->setPosition(Vec2(win.width * 0.5f, std::max(okHeight + 50.0f, panelBottom + 0.75f * okHeight)));

    m_menu = engine::Menu::create();
    m_menu->setPosition(getPosition());
    m_menu->setContentSize(getContentSize());
    m_menu->addChild(m_okButton);
    m_menu->addChild(m_shareButton);
    addChild(m_menu);
    // Cries keep clear of both buttons while they are visible.
    m_keptClear.push_back(m_okButton);
    m_keptClear.push_back(m_shareButton);
}

void RareEffectLayer::offerBonusNotice()
{
    GameSettings* settings = GameSettings::getInstance();
    // Drawn at z 50 over the panel and shown only while a message is open.
    m_dimLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120));
    m_dimLayer->setVisible(false);
    addChild(m_dimLayer, 50);

    // Only while the tutorial flag is set and bonus flag 1 is still clear; setting that flag first
    // means the notice opens once.
    if (!settings->getBonusInfoFlg(1) && settings->getTutorialFlg())
    {
        settings->setBonusInfoFlg(1, true);
        // Dimmed as under the bonus message (closing either hides it): the notice's OK button lies over the
        // name line on a phone, and nothing under the notice should read as part of it.
        m_dimLayer->setVisible(true);
        m_menu->setEnabled(false);
        openMessage(2);
    }
    // Marks the share bonus pending; checkTweetBonus clears it once an item id arrives.
    if (settings->getTutorialFlg())
        settings->setTweetBonusFlg(true);
}

void RareEffectLayer::openMessage(int type)
{
    // popupClosed later removes this popup by PopupHolder::kTag.
    PopupHolder::openMessage(this, type, 60);
}

float RareEffectLayer::cryFloat(float min, float max)
{
    // Scales the generator's raw output by 1/2^32 to a fraction and maps it onto min..max; e.g. a
    // fraction of 0.5 with min 0.5 and max 1.0 gives 0.75.
    return min + (max - min) * (static_cast<float>(m_cryRandom()) * (1.0f / 4294967296.0f));
}

int RareEffectLayer::cryInt(int min, int max)
{
    // Both ends are inclusive, so 14..26 gives 13 sizes; an empty range (max below min) gives min
    // rather than building a distribution.
    return max < min ? min : std::uniform_int_distribution<int>(min, max)(m_cryRandom);
}

bool RareEffectLayer::findCrySpot(const engine::Size& size, Vec2& spot)
{
    // Spots are drawn in the layer's space, over the panel from 50 points above its foot, and inside the window
    // (the panel may be wider or taller than the window shows).
    // A cry keeps the gap from the window's edge, another cry and what it keeps off.
    const engine::Rect panel = boxIn(m_panel, this);
    const engine::Size win = getContentSize();
    const float w = size.width, h = size.height;
    // E.g. a panel covering a 640-wide window and a cry 100 wide: centres run from 50 plus the gap
    // to 590 minus the gap.
    const float left = std::max(panel.getMinX(), 0.0f) + w / 2 + LayoutFit::kGap;
    const float right = std::min(panel.getMaxX(), win.width) - w / 2 - LayoutFit::kGap;
    const float bottom = std::max(panel.getMinY(), 0.0f) + 50.0f + h / 2;
    const float top = std::min(panel.getMaxY(), win.height) - h / 2 - LayoutFit::kGap;
    // The cry is too big for the visible panel, so no centre fits.
    if (right < left || top < bottom)
        return false;
    std::vector<engine::Rect> taken;
    // Hidden nodes don't block, e.g. the buttons while a capture runs.
    for (const engine::Node* kept : m_keptClear)
    {
        if (kept->isVisible())
            taken.push_back(boxIn(kept, this));
    }
    // Every cry already placed blocks, including ones still fading out.
    for (const engine::Node* cry : m_effectLayer->getChildren())
        taken.push_back(boxIn(cry, this));
    // Each draw grows the new box by the gap on every side, so accepted cries stay at least one
    // gap from anything taken.
    for (int draw = 0; draw < kMaxSpotDraws; ++draw)
    {
        const Vec2 at(cryFloat(left, right), cryFloat(bottom, top));
        const engine::Rect box(at.x - w / 2 - LayoutFit::kGap, at.y - h / 2 - LayoutFit::kGap, w + 2 * LayoutFit::kGap,
                               h + 2 * LayoutFit::kGap);
        if (std::none_of(taken.begin(), taken.end(),
                         [&box](const engine::Rect& other) { return box.intersectsRect(other); }))
        {
            spot = at;
            return true;
        }
    }
    // Every draw hit something; the caller retries later.
    return false;
}

void RareEffectLayer::dispEffectFont(int rareLv)
{
    const int size = cryInt(14, 26);
    engine::Label* label = engine::Label::createWithTTF(cryText(rareLv), GameFonts::kHeavy, static_cast<float>(size));
    // The missing font is logged once and this chain ends, as nothing renews it.
    if (!label)
    {
        engine::logOnce("rare-effect-font", engine::LogLevel::Warning, "RareEffectLayer: font %s is missing",
                        GameFonts::kHeavy);
        return;
    }
    label->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
    label->setOpacity(0);

    const engine::Size box = label->getContentSize();
    Vec2 spot;
    if (!findCrySpot(engine::Size(box.width * label->getScaleX(), box.height * label->getScaleY()), spot))
    {
        // No room now: one of the others leaves soon.
        runAction(engine::Sequence::create(engine::DelayTime::create(cryFloat(0.5f, 1.0f)),
                                           engine::CallFunc::create([this, rareLv] { dispEffectFont(rareLv); }),
                                           nullptr));
        return;
    }
    // The spot is in the layer's space while the label lives in the effect layer inside the panel,
    // so it converts through world space.
    label->setPosition(m_effectLayer->convertToNodeSpace(convertToWorldSpace(spot)));
    m_effectLayer->addChild(label);
    // Fades to half opacity, holds, fades out, starts the next cry and only then removes itself,
    // so the next cry also keeps clear of this one's spot.
    label->runAction(engine::Sequence::create(engine::FadeTo::create(cryFloat(1.0f, 1.5f), 127),
                                              engine::DelayTime::create(cryFloat(1.0f, 2.0f)),
                                              engine::FadeTo::create(cryFloat(1.0f, 1.5f), 0),
                                              engine::CallFunc::create([this, rareLv] { dispEffectFont(rareLv); }),
                                              engine::RemoveSelf::create(true), nullptr));
}

void RareEffectLayer::tweetTapped()
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    tweetAction(0.0f);
}

void RareEffectLayer::tweetAction(float)
{
    // Hides both buttons so the capture shows only the popup; shareCaptured shows them again.
    m_shareButton->setVisible(false);
    m_okButton->setVisible(false);
    // The callback keeps only the generation, so it never touches a layer that has gone.
    const unsigned generation = m_generation;
    engine::utils::captureScreen(
        [generation](bool succeeded, const std::string& path)
        {
            // The popup may have closed while the file was written.
            RareEffectLayer* live = getInstance();
            if (live && live->m_generation == generation)
                live->shareCaptured(succeeded, path);
        },
        "screenshot.jpg");
}

void RareEffectLayer::shareCaptured(bool succeeded, const std::string& path)
{
    m_shareButton->setVisible(true);
    m_okButton->setVisible(true);
    const std::string text = shareText(creatureName(m_creatureId));
    // A failed capture still shares the text, with an empty image path.
    if (!succeeded)
    {
        GSUtil::getInstance()->tweet(text.c_str(), "");
        return;
    }
    GSUtil::getInstance()->tweet(text.c_str(), path.c_str());
    // In the tutorial, polls every 0.1 s until GameSettings reports a bonus item id.
    if (GameSettings::getInstance()->getTutorialFlg())
        schedule(static_cast<engine::SEL_SCHEDULE>(&RareEffectLayer::checkTweetBonus), 0.1f);
}

void RareEffectLayer::checkTweetBonus(float)
{
    GameSettings* settings = GameSettings::getInstance();
    const int item = settings->getTweetBonusItemID();
    // Zero or below means no item yet, so polling goes on.
    if (item <= 0)
        return;
    // Stops polling and opens message 2000 plus the item id (item 3 opens 2003) over the dim, then
    // resets the id and flag so the bonus is paid once.
    unschedule(static_cast<engine::SEL_SCHEDULE>(&RareEffectLayer::checkTweetBonus));
    m_dimLayer->setVisible(true);
    m_menu->setEnabled(false);
    openMessage(2000 + item);
    settings->setTweetBonusItemID(-1);
    settings->setTweetBonusFlg(false);
}

void RareEffectLayer::popupClosed()
{
    // Undoes what opening a message set: dim hidden, menu enabled, popup removed by its tag.
    m_dimLayer->setVisible(false);
    m_menu->setEnabled(true);
    removeChildByTag(PopupHolder::kTag, true);
}

void RareEffectLayer::okTapped()
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // The aquarium scene does the closing; with no live scene the tap only plays the sound.
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->rareEffectClosed();
}
