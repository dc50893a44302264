/*
 * Builds a scrolling list of story chapters. Each row has an opening button and, once the chapter
 * is passed or the whole story is done, an ending button; a tap replays that part through
 * StoryLayer. setup builds the rows into a list layer and a ScrollMenu during init. The
 * ScrollViewEx that shows them is built only on the first onEnter, after MenuComponent has
 * measured the footer, and its height is trimmed so its edges cut no label in two. The scroll
 * position goes to GameSettings in the destructor and is read back on a later list's first entry,
 * and m_leaving lets only one tap, replay or back, leave.
 */
#include "game/screens/collection/CollectionStoryLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Array.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/StoryInfoDM.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/NodeBox.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/collection/CollectionWidgets.h"
#include "game/screens/story/StoryLayer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

const char* const kStoryLayerName = "CollectionStoryLayer";
// The first row's top under the window's top edge, and the rows' pitch in row heights.
constexpr float kFirstRowDrop = 75.0f;
constexpr float kStoryRowPitch = 1.1f;

} // namespace

// Returns null when the layer cannot be created; otherwise returns a fresh scene with the layer as
// its only child.
engine::Scene* CollectionStoryLayer::createScene()
{
    CollectionStoryLayer* layer = create();
    if (!layer)
        return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

CollectionStoryLayer* CollectionStoryLayer::create()
{
    auto* layer = new (std::nothrow) CollectionStoryLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

// m_scrollView exists only after the first onEnter, so a list that was never shown leaves the
// stored offset as it was.
CollectionStoryLayer::~CollectionStoryLayer()
{
    // The next list (after a replay) opens where this one was.
    if (m_scrollView)
        GameSettings::getInstance()->setStoryListOffsetY(m_scrollView->getInnerContainerPosition().y);
    engine::logDebug("CollectionStoryLayer_releae");
}

bool CollectionStoryLayer::init()
{
    if (!engine::Layer::init())
        return false;
    setName("CollectionStoryLayer");
    LayerInput::listenToKeys(this);
    setup();
    GSUtil::getInstance()->sendScreenName("图鉴故事画面");
    return true;
}

void CollectionStoryLayer::setup()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    GameSettings* settings = GameSettings::getInstance();

    // The backdrop lies behind everything at z -100, and the back button's menu sits above the
    // title at z 1.
    addChild(CollectionWidgets::backdrop("GameBack100.png", kStoryLayerName), -100);

    m_titleSprite = CollectionWidgets::title("ttl_story.png", kStoryLayerName);
    addChild(m_titleSprite, 0);
    m_backItem = CollectionWidgets::backButton(
        m_titleSprite->getPositionY(), [this](engine::Ref* sender) { backTapped(sender); }, kStoryLayerName);
    engine::Menu* backMenu = CollectionWidgets::windowMenu();
    backMenu->addChild(m_backItem);
    addChild(backMenu, 1);

    // Tells the footer component that this screen belongs to tab 3.
    int tab = 3;
    addComponent(MenuComponent::create(&tab));

    const int current = settings->getCurrentStoryID();
    // A spare row sprite, never added, used only to read the size that every row shares.
    engine::Sprite* probe = CollectionWidgets::imageSprite("bg_story.png", kStoryLayerName);
    const engine::Size rowSize = probe->getContentSize();
    // The list scrolls under the title and the back button, never over them; its first row keeps its place
    // 75 points under the window's top edge where the title leaves room for that.
    m_bands.topRowBottom = CollectionWidgets::topRowBottom(m_titleSprite, m_backItem);
    // For example, with a 568-point window and a top row ending at 508, the 60 points of title
    // leave a 15-point margin. The list's window starts at 508, so the first row's top lands 75
    // points below the window's top edge. A title taller than 75 points gives a margin of 0.
    const float topMargin = std::max(0.0f, kFirstRowDrop - (win.height - m_bands.topRowBottom));
    // Sized to its rows, with a row's gap after the last, so it comes to rest with no empty stretch at its end.
    const int rows = std::clamp(current, 1, 10);
    // For example, with rows 100 points high and 3 rows, the height is topMargin + 220 + 100 + 10.
    // With a margin of 0 that is 330, and the last row's bottom is then 10 points above the list's
    // end.
    const float listHeight = topMargin + (rows - 1) * kStoryRowPitch * rowSize.height + rowSize.height +
                             (kStoryRowPitch - 1.0f) * rowSize.height;
    m_listLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), win.width, listHeight);

    engine::RefPtr<StoryInfoDM> script(StoryInfoDM::create());
    engine::Vector<engine::MenuItem*> buttons;
    const bool allDone = settings->getStoryCompFlg();
    // Chapter IDs run from 1 up to the current one, at most 10.
    for (int i = 0; i < 10 && i < current; ++i)
    {
        const int chapter = i + 1;
        engine::Sprite* row = CollectionWidgets::imageSprite("bg_story.png", kStoryLayerName);
        // Row i's centre falls 1.1 row heights per step below the first row, whose top is
        // topMargin below the list's top. With 100-point rows and a 330-point list, the centres
        // are at 280, 170 and 60.
        row->setPosition(engine::Vec2(win.width / 2.0f, listHeight - topMargin - rowSize.height / 2.0f -
                                                            i * kStoryRowPitch * rowSize.height));
        m_listLayer->addChild(row, 0);
        engine::Sprite* chapterTitle =
            CollectionWidgets::imageSprite(engine::StringUtils::format("title_%02d.png", chapter), kStoryLayerName);
        chapterTitle->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        chapterTitle->setPosition(engine::Vec2(rowSize.width / 2.0f, 0.97f * rowSize.height));
        row->addChild(chapterTitle, 0);

        for (int part = 0; part <= 1; ++part)
        {
            // The ending (part 1) appears only for a chapter before the current one, or when the
            // story is complete. The opening always appears.
            if (part == 1 && !(current > chapter || allDone))
                continue;
            engine::MenuItemSprite* button = partButton(chapter, part, row->getPosition());
            // Only the part's first entry is used, as the button's preview text.
            engine::__Array* lines = script ? script->getStoryInfoList(chapter, part) : nullptr;
            auto* first =
                lines && lines->count() > 0 ? dynamic_cast<engine::__Dictionary*>(lines->getObjectAtIndex(0)) : nullptr;
            if (first)
            {
                // Line breaks are dropped so the preview stays on one line, and the text is then
                // cut at kFirstLineBytes bytes.
                const std::string line = GSUtil::replaceAll(CollectionWidgets::rowText(first, "word"), "\n", "");
                engine::Label* label =
                    CollectionWidgets::label(GSUtil::truncateString(line, kFirstLineBytes), 14.0f, kStoryLayerName);
                label->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
                label->setPosition(engine::Vec2(10.0f, 2.0f));
                button->addChild(label, 0);
            }
            else
            {
                // The caption alone still lets the part be replayed.
                engine::logWarning("CollectionStoryLayer: chapter %d part %d has no lines", chapter, part);
            }
            buttons.pushBack(button);
        }
    }
    // The buttons are placed in list-layer coordinates. The menu takes the list layer's position
    // and size so the two overlay exactly inside the scroll view.
    m_scrollMenu = ScrollMenu::createWithArray(buttons);
    m_scrollMenu->setPosition(m_listLayer->getPosition());
    m_scrollMenu->setContentSize(m_listLayer->getContentSize());
}

engine::MenuItemSprite* CollectionStoryLayer::partButton(int chapter, int part, const engine::Vec2& rowCentre)
{
    // Chapter 3's ending gets tag 301, and storyTapped splits it back into replay ID 3 and part 1.
    const int tag = chapter * 100 + part;
    engine::MenuItemSprite* button = CollectionWidgets::button(
        "btn_opening.png", [this](engine::Ref* sender) { storyTapped(sender); }, kStoryLayerName);
    button->setTag(tag);
    const engine::Size size = button->getContentSize();
    // The ending sits 1.2 button heights below the opening, and both are raised 5 points from the
    // row's centre.
    button->setPosition(engine::Vec2(rowCentre.x, rowCentre.y - part * 1.2f * size.height + 5.0f));

    engine::Sprite* caption =
        CollectionWidgets::frameSprite(engine::StringUtils::format("txt_oped10%d.png", part), kStoryLayerName);
    const engine::Size captionSize = caption->getContentSize();
    caption->setPosition(engine::Vec2(0.7f * captionSize.width, size.height - captionSize.height / 2.0f));
    button->addChild(caption, 0);

    engine::Sprite* mark = CollectionWidgets::frameSprite("ing_new.png", kStoryLayerName);
    const engine::Size markSize = mark->getContentSize();
    mark->setPosition(engine::Vec2(size.width - markSize.width / 2.0f, size.height - markSize.height / 2.0f));
    // Shown while GameSettings still holds the new mark for this tag; storyTapped clears both the
    // sprite and the setting.
    mark->setVisible(GameSettings::getInstance()->getCollectionZukanNewMark(tag));
    button->addChild(mark, 0, kNewMarkTag);
    return button;
}

void CollectionStoryLayer::onEnter()
{
    engine::Layer::onEnter();
    // The scroll view is built on the first entry only. Later entries keep everything as it is.
    if (m_setupFlg)
        return;
    GameSettings* settings = GameSettings::getInstance();
    GSUtil* util = GSUtil::getInstance();
    GSUtilSound* sound = GSUtilSound::getInstance();
    // A replay played its own tracks; the room's music comes back.
    if (!sound->isBGMPlaying())
    {
        sound->stopBGM();
        // Room type 0 picks BGMGirl followed by the number randomChoice(1, 2) gives, in two
        // digits. Any other room type picks BGMRoom.
        const std::string track = settings->getRoomType() == 0
                                      ? engine::StringUtils::format("BGMGirl%02d", util->randomChoice(1, 2))
                                      : std::string("BGMRoom");
        sound->playBGMDefaultVolume(track, true);
    }
    m_setupFlg = true;
    const float offset = settings->getStoryListOffsetY();

    // The window ends where the footer's bar begins, which the footer builds on its first entry.
    m_bands = MenuComponent::measureBands(this, m_bands.topRowBottom);
    const float windowTop = m_bands.topRowBottom;
    // The min keeps the window's height from going below zero when the footer's top is above the
    // top row's bottom.
    const float roomBottom = std::min(m_bands.footerTop, windowTop);
    // Where the window's edges rest on the list, at its top and at its end, they cut no row's text in two: the
    // window ends above a text the room would cut, and the list gains at its end what brings its last place's
    // top edge off a text.
    const float listHeight = m_listLayer->getContentSize().height;
    std::vector<std::pair<float, float>> texts; // from the list's top down: a text's top, its foot
    for (engine::Node* button : m_scrollMenu->getChildren())
        for (engine::Node* child : button->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
            {
                const engine::Rect box = NodeBox::world(label);
                // Depths are measured down from the list's top. For example, a label box from y
                // 900 to 920 in a 1000-point list gives (80, 100).
                texts.emplace_back(listHeight - box.getMaxY(), listHeight - box.getMinY());
            }
    // Finds the first text that the depth falls strictly inside, so an edge lying exactly on a
    // text's top or foot cuts nothing.
    const auto textAcross = [&texts](float depth) -> const std::pair<float, float>*
    {
        for (const auto& text : texts)
            if (text.first < depth && depth < text.second)
                return &text;
        return nullptr;
    };
    float windowHeight = windowTop - roomBottom;
    // Each pass moves the window's end up to the top of the cut text, and repeats in case that top
    // lies inside another text. For example, 400 inside (380, 410) becomes 380.
    while (const auto* text = textAcross(windowHeight))
        windowHeight = text->first;
    float endPadding = 0.0f;
    if (listHeight > windowHeight)
    {
        // endEdge is the list depth at the window's top when the list is scrolled to its end, and
        // a text straddling it pushes it down to that text's foot. For example, a 1000-point list
        // in a 380-point window puts endEdge at 620; inside (610, 640) it becomes 640, giving 20
        // points of padding.
        float endEdge = listHeight - windowHeight;
        while (const auto* text = textAcross(endEdge))
            endEdge = text->second;
        endPadding = endEdge - (listHeight - windowHeight);
    }

    m_scrollView = ScrollViewEx::create(m_scrollMenu);
    m_scrollView->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    m_scrollView->setPosition(engine::Vec2(0.0f, windowTop));
    m_scrollView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    m_scrollView->setBounceEnabled(true);
    m_scrollView->setInertiaMaxSpeed(1200.0f);
    // The padding extends the inner container past the list, so the last scroll position lands on
    // endEdge.
    m_scrollView->setInnerContainerSize(engine::Size(m_listLayer->getContentSize().width, listHeight + endPadding));
    m_scrollView->addChild(m_listLayer);
    m_scrollView->setScrollBarEnabled(false);
    m_scrollView->setContentSize(engine::Size(m_listLayer->getContentSize().width, windowHeight));
    m_scrollView->addEventListener([this](engine::Ref* sender, engine::ui::ScrollView::EventType type)
                                   { scrollViewEvent(sender, static_cast<int>(type)); });
    addChild(m_scrollView, -1);
    // A list shorter than its window hangs from the window's top.
    const float slack = m_scrollView->getInnerContainerSize().height - m_listLayer->getContentSize().height;
    // The list and the menu are raised by the same slack, since the menu overlays the list layer.
    m_listLayer->setPosition(engine::Vec2(0.0f, slack));
    m_scrollMenu->setPosition(engine::Vec2(0.0f, slack));
    m_scrollView->jumpToTop();
    // A single part button leaves nothing to scroll, so the view takes no touches.
    if (m_scrollMenu->getChildrenCount() == 1)
        m_scrollView->setTouchEnabled(false);
    // A positive offset, such as the 1.0 the hub stores, leaves the list at the top set by
    // jumpToTop. Zero or below is a container y kept from an earlier list.
    if (offset <= 0.0f)
    {
        // A place kept from a longer list still rests within this one.
        const float lowest = windowHeight - m_scrollView->getInnerContainerSize().height;
        // For example, a 380-point window over a 1020-point container gives a lowest place of
        // -640, so a kept -900 rests at -640. A container no taller than the window gives a lowest
        // place of 0 or more, and the offset then clamps to 0.
        m_scrollView->setInnerContainerPosition(engine::Vec2(0.0f, std::clamp(offset, std::min(lowest, 0.0f), 0.0f)));
    }
}

// Scroll events are taken and ignored; the offset is read only in the destructor.
void CollectionStoryLayer::scrollViewEvent(engine::Ref*, int) {}

void CollectionStoryLayer::storyTapped(engine::Ref* sender)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button || m_leaving)
        return;
    m_leaving = true;
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // The mark is hidden at once, and the setting is cleared below so it stays hidden in the next
    // list.
    if (engine::Node* mark = button->getChildByTag(kNewMarkTag))
        mark->setVisible(false);
    // The disabled menu and m_leaving both stop a second tap during the fade.
    m_scrollMenu->setEnabled(false);
    const int tag = button->getTag();
    GameSettings* settings = GameSettings::getInstance();
    settings->setReplayStoryID(tag / 100);
    settings->setCollectionZukanNewMark(tag, false);
    // tag / 100 is the chapter to replay and tag % 100 is the part handed to StoryLayer. The fade
    // lasts 0.5 s.
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(0.5f, StoryLayer::createScene(tag % 100)));
}

void CollectionStoryLayer::backTapped(engine::Ref*)
{
    if (m_leaving)
        return;
    m_leaving = true;
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    CollectionWidgets::fadeTo("CollectionScene");
}

void CollectionStoryLayer::onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event*)
{
    if (keyCode != engine::EventKeyboard::KeyCode::KEY_BACK)
        return;
    // All state is saved before the shared back-key handling runs.
    GSUtilScreens::getInstance()->saveAll();
    GSUtilScreens::getInstance()->onBackKey();
}
