#include "game/screens/mission/MissionLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

#include "game/data/GameFonts.h"
#include "game/data/MissionDM.h"
#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidLastInfoDM.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/TintedButton.h"
#include "game/screens/heroine/GirlScene.h"
#include "game/screens/heroine/PresentLayer.h"
#include "game/screens/mission/MissionList.h"
#include "game/screens/story/StoryLayer.h"

#include <algorithm>
#include <cmath>

namespace
{

// Returns null when the frame is not in the cache, so callers can skip a missing piece instead of
// building it.
engine::Sprite* missionFrame(const std::string& name)
{
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        return nullptr;
    return engine::Sprite::createWithSpriteFrameName(name);
}

// Logs a missing font and returns null; callers add only labels that were made.
engine::Label* lineLabel(const std::string& text, float size)
{
    engine::Label* label = engine::Label::createWithTTF(text, GameFonts::kHeavy, size);
    if (!label)
        engine::logWarning("MissionLayer: no font \"%s\"", GameFonts::kHeavy);
    return label;
}

} // namespace

MissionLayer* MissionLayer::create()
{
    auto* layer = new (std::nothrow) MissionLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

MissionLayer::~MissionLayer() = default;

bool MissionLayer::init()
{
    if (!engine::Layer::init())
        return false;
    LayerInput::listenToTouches(this);
    setup();
    return true;
}

// Returns true for every touch, claiming it for this layer; moves and ends do nothing.
bool MissionLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

void MissionLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void MissionLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void MissionLayer::setHostBands(const ScreenBands& host)
{
    m_hostBands = host;
    // The panel exists only after setup, which create runs, so bands given later re-place it at
    // once.
    if (m_popupBg)
        placePanel();
}

void MissionLayer::placePanel()
{
    // The panel hangs from the same top on every screen, that of a panel at 0.9 centred 0.63 of its height under
    // the window's top; it keeps above the host's banner strip, smaller where the room is short.
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The floor of 1 keeps the fit from working with a zero height.
    const float height = std::max(1.0f, m_popupBg->getContentSize().height);
    // For a panel 440 tall in a window 960 high, the centre at 0.9 scale is 960 - 277.2 = 682.8,
    // so the top is 682.8 + 198 = 880.8.
    const float top = win.height - 0.7f * height * 0.9f + 0.45f * height;
    // Given the unscaled height, that top, the bottom of the host's bands and the scale cap, it
    // returns the scale and centre applied next.
    const LayoutFit::Result fitted = LayoutFit::hangAt({height}, top, m_hostBands.bottom(), kMostScale);
    m_popupBg->setScale(fitted.scale);
    m_popupBg->setPosition(engine::Vec2(win.width / 2.0f, fitted.centre));
}

void MissionLayer::setup()
{
    m_zukan.reset(ZukanDM::create());
    m_voiceZukan.reset(VoiceZukanDM::create());
    m_missions.reset(MissionDM::create());
    m_finals.reset(TrevanidLastInfoDM::create());
    m_kinds.reset(TrevanidDM::create());

    m_popupBg = engine::Sprite::create("pop_bg_mis.png");
    if (!m_popupBg)
    {
        // An invisible panel of the usual size keeps the list usable.
        m_popupBg = engine::Sprite::create();
        m_popupBg->setTextureRect(engine::Rect(0.0f, 0.0f, 300.0f, 440.0f));
        m_popupBg->setOpacity(0);
    }
    placePanel();
    addChild(m_popupBg, -100);

    const engine::Size bg = m_popupBg->getContentSize();
    m_backItem = TintedButton::create("btn_back.png", [this](engine::Ref* sender) { backTapped(sender); });
    // An empty menu stands in when the button is missing, so m_menu is never null below.
    m_menu = m_backItem ? engine::Menu::create(m_backItem, nullptr) : engine::Menu::create();
    if (m_backItem)
    {
        const engine::Size button = m_backItem->getContentSize();
        // In the panel's own coordinates: the button's corner meets the panel's top-right corner.
        m_backItem->setPosition(engine::Vec2(bg.width - button.width / 2.0f, bg.height - button.height / 2.0f));
    }
    m_menu->setPosition(getPosition());
    m_menu->setContentSize(getContentSize());
    m_popupBg->addChild(m_menu, 1);

    setupMissionList();
    // Called last, so the layer is made live only once its panel and list exist.
    makeLive();
}

void MissionLayer::setupMissionList()
{
    const std::vector<MissionList::Line> lines = MissionList::build();
    const engine::Size bg = m_popupBg->getContentSize();
    engine::SpriteFrame* lineFrame =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("bg_mission_list.png");
    // The line image's height plus a tenth, or 66 when the image is missing.
    const float pitch = (lineFrame ? lineFrame->getOriginalSize().height : 60.0f) * 1.1f;
    // The view is a whole number of line steps tall and the list a whole number of steps long, so at either end of
    // its scroll the view shows whole lines, none cut by its edge. Counted from the table: a line left out below
    // still keeps its room. A list shorter than the view is stretched to it by the view, so the lines are laid
    // from the view's top, not from an empty band above them.
    const float viewHeight = std::max(1.0f, std::floor(bg.height * 0.8f / pitch)) * pitch;
    // Twelve lines give 792. Three lines give 198, which is raised to the view's 330.
    const float listHeight = std::max(static_cast<float>(lines.size()) * pitch, viewHeight);

    m_listLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), bg.width, listHeight);
    engine::Vector<engine::MenuItem*> items;
    int n = 0;
    for (const MissionList::Line& mission : lines)
    {
        engine::Sprite* icon = missionFrame(mission.icon);
        if (!icon)
        {
            engine::logWarning("MissionLayer: no icon frame \"%s\"", mission.icon.c_str());
            continue;
        }
        // The same frame serves as both normal and selected image, so a press shows no highlight.
        engine::MenuItemSprite* line = engine::MenuItemSprite::create(missionFrame("bg_mission_list.png"),
                                                                      missionFrame("bg_mission_list.png"), nullptr);
        const float h = line->getContentSize().height;
        // Placed by n, the count of lines already laid, counted from the top: with h 60 and a list
        // 792 tall, the first centre is at 762 and the second at 696.
        line->setPosition(engine::Vec2(bg.width / 2.0f, listHeight - h / 2.0f - static_cast<float>(n) * h * 1.1f));
        // Creature lines use a smaller title.
        const float titleSize = mission.kind == MissionList::Kind::Creature ? 13.0f : 14.0f;
        if (engine::Label* title = lineLabel(mission.title, titleSize))
        {
            title->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
            // Just above the progress line's top edge: any lower and the two overlap whatever the line's height.
            title->setPosition(engine::Vec2(40.0f, h * 0.42f + 1.0f));
            title->setTextColor(engine::Color4B(255, 255, 0, 255));
            title->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
            // Missions already done are shown dimmed, at 120 of 255 opacity.
            if (mission.done)
                title->setOpacity(120);
            line->addChild(title);
        }
        if (engine::Label* progress = lineLabel(mission.progress, 14.0f))
        {
            progress->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            // Its top edge meets the title's bottom at the same split, 0.42 of the line's height.
            progress->setPosition(engine::Vec2(40.0f, h * 0.42f));
            if (mission.done)
                progress->setOpacity(120);
            line->addChild(progress);
        }
        icon->setPosition(engine::Vec2(15.0f, h * 0.7f));
        line->addChild(icon);
        const engine::Size iconSize = icon->getContentSize();
        if (mission.kind == MissionList::Kind::Rare)
        {
            // Formatted from the mission's index: index 3 gives "txt_rare_103.png".
            if (engine::Sprite* rare = missionFrame(engine::StringUtils::format("txt_rare_10%d.png", mission.index)))
            {
                rare->setScale(0.5f);
                rare->setPosition(engine::Vec2(iconSize.width / 2.0f, iconSize.height * 0.45f));
                icon->addChild(rare);
            }
        }
        if (mission.kind == MissionList::Kind::Creature)
        {
            // Index 7 gives "cb_frame_107".
            if (engine::Sprite* creature = missionFrame(engine::StringUtils::format("cb_frame_1%02d", mission.index)))
            {
                creature->setScale(0.4f);
                creature->setPosition(engine::Vec2(iconSize.width / 2.0f, iconSize.height * 0.45f * icon->getScaleY()));
                icon->addChild(creature);
            }
            if (engine::Sprite* rare = missionFrame(engine::StringUtils::format("txt_rare_10%d.png", mission.rareLv)))
            {
                rare->setScale(0.5f);
                // On a creature line the rarity badge sits at the icon's bottom edge, under the
                // creature picture.
                rare->setPosition(engine::Vec2(iconSize.width / 2.0f, 0.0f));
                icon->addChild(rare);
            }
        }
        items.pushBack(line);
        ++n;
    }

    // Lines have no callback: a tap on one does nothing, and drags reach the view through the menu.
    m_scrollMenu = ScrollMenu::createWithArray(items);
    m_scrollMenu->setPosition(m_listLayer->getPosition());
    m_scrollMenu->setContentSize(m_listLayer->getContentSize());
    m_scrollView = ScrollViewEx::create(m_scrollMenu);
    m_scrollView->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    // Anchored top-centre, so the view hangs down from 0.88 of the panel's height.
    m_scrollView->setPosition(engine::Vec2(bg.width * 0.51f, bg.height * 0.88f));
    m_scrollView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    m_scrollView->setBounceEnabled(true);
    m_scrollView->setContentSize(engine::Size(bg.width, viewHeight));
    m_scrollView->setInnerContainerSize(m_listLayer->getContentSize());
    m_scrollView->addChild(m_listLayer);
    m_scrollView->setScrollBarEnabled(false);
    m_popupBg->addChild(m_scrollView);
    // Opens at the top, so the list starts with its first line.
    m_scrollView->jumpToTop();
}

void MissionLayer::backTapped(engine::Ref*)
{
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    // The story player takes priority; the heroine screen is used only when no story layer is
    // live.
    if (StoryLayer* story = StoryLayer::getInstance())
    {
        story->popupClosed();
        return;
    }
    GirlScene* heroine = GirlScene::getInstance();
    if (!heroine)
    {
        engine::logWarning("MissionLayer: no screen to close the list");
        return;
    }
    // When a present layer is live, the heroine screen is told the popup closed over it.
    if (PresentLayer::getInstance())
        heroine->popupClosedOverPresent();
    else
        heroine->popupClosed();
}
