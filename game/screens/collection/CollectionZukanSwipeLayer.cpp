/*
 * Shows one caught creature at a time in a three-page circular pager, with its name, description
 * and rarity badge in a panel above the footer. setup reads the grid's selected id and caught
 * list, builds the pager, the panel and the footer, and falls back to the first caught creature
 * when the selected id is not in the list. onEnter builds the title, back button and bands once,
 * then places the panel and lifts each page's arrows above it. Each finished page change
 * (pageChanged) clears the creature's new state in the grid, fills the panel from two data tables,
 * and loads the neighbouring pages with the previous and next caught ids.
 */
#include "game/screens/collection/CollectionZukanSwipeLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/PagedScrollLayer.h"

#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/ScreenFactory.h"
#include "game/screens/collection/CircularPages.h"
#include "game/screens/collection/CollectionWidgets.h"
#include "game/screens/collection/CollectionZukan.h"
#include "game/screens/collection/CollectionZukanLayer.h"

#include <algorithm>
#include <new>

namespace
{

const char* const kZukanSwipeLayerName = "CollectionZukanSwipeLayer";
/// The room the creature's name takes at the top of the panel, points.
constexpr float kNameLine = 28.0f;

/// The text under `key`, or "" with the key added to `missing`.
std::string zukanTextOf(const engine::ValueMap& row, const char* key, std::string& missing)
{
    // When the key is missing, it is added to `missing`, with ", " between names: after "name" and
    // "description" both miss, `missing` reads "name", "description" with each in quotes.
    auto found = row.find(key);
    if (found != row.end())
        return found->second.asString();
    missing += missing.empty() ? "" : ", ";
    missing += engine::StringUtils::format("\"%s\"", key);
    return std::string();
}

} // namespace

engine::Scene* CollectionZukanSwipeLayer::createScene()
{
    return ScreenFactory::createScene<CollectionZukanSwipeLayer>();
}

CollectionZukanSwipeLayer* CollectionZukanSwipeLayer::create()
{
    auto* layer = new (std::nothrow) CollectionZukanSwipeLayer();
    return engine::finishCreate(layer, layer && layer->init());
}

CollectionZukanSwipeLayer::~CollectionZukanSwipeLayer() = default;

bool CollectionZukanSwipeLayer::init()
{
    if (!engine::Layer::init())
        return false;
    setName(kZukanSwipeLayerName);
    // onTouchBegan returns true for every touch, so this layer claims each touch that begins on
    // it.
    LayerInput::listenToTouches(this, LayerInput::Touches::Swallow);
    setup();
    return true;
}

bool CollectionZukanSwipeLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

void CollectionZukanSwipeLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void CollectionZukanSwipeLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void CollectionZukanSwipeLayer::setup()
{
    // Both tables are made before anything reads them; showTexts and showRarity fall back to an
    // empty row when either is null.
    m_trevanidLastInfoDM.reset(TrevanidLastInfoDM::create());
    m_trevanidDM.reset(TrevanidDM::create());
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(CollectionWidgets::backdrop("GameBack300.png", kZukanSwipeLayerName), -100);
    if (engine::ParticleSystemQuad* bubbles = engine::ParticleSystemQuad::create("Bubble.plist"))
    {
        // FREE keeps bubbles that have already been emitted where they are, rather than moving
        // them with the emitter and layer.
        bubbles->setPositionType(engine::ParticleSystem::PositionType::FREE);
        bubbles->setPosition(engine::Vec2(win.width / 2.0f, 0.0f));
        addChild(bubbles, -100);
    }
    else
    {
        engine::logWarning("CollectionZukanSwipeLayer: no particles \"Bubble.plist\"");
    }

    if (CollectionZukan* grid = CollectionZukan::getInstance())
    {
        m_zukanID = grid->getSelectZukanID();
        m_zukanIDList = grid->getZukanIDList();
    }
    m_zukanCnt = static_cast<int>(m_zukanIDList.size());
    // indexOf returns the list's size when the id is absent. With the list [5, 9, 12] and selected
    // id 7, it returns 3, which equals the count, so the fallback below picks 5 at index 0.
    m_zukanIndex = indexOf(m_zukanID);
    // Opened without a caught creature chosen (by name, not from a grid cell): the first caught one.
    if (m_zukanIndex >= m_zukanCnt)
    {
        if (m_zukanCnt > 0)
        {
            m_zukanID = m_zukanIDList.front().asInt();
        }
        else
        {
            engine::logWarning("CollectionZukanSwipeLayer: no caught creature to show; showing creature 0");
            m_zukanID = 0;
        }
        // With an empty list, this gives 0, which equals the count of 0.
        m_zukanIndex = indexOf(m_zukanID);
    }

    // The factory copies m_zukanID into a local because create reads the id through a pointer.
    // Every page it makes starts on the id current at that call; pageChanged later gives the
    // neighbours their own ids.
    m_pager = CircularPages::build(this, this,
                                   [this]
                                   {
                                       int id = m_zukanID;
                                       return CollectionZukanLayer::create(&id);
                                   });

    // The panel is only positioned in onEnter, once the footer's top is known.
    m_descriptionBg = CollectionWidgets::frameSprite("bg_description.png", kZukanSwipeLayerName);
    addChild(m_descriptionBg, 0);
    const engine::Size panel = m_descriptionBg->getContentSize();
    m_rareSprite = CollectionWidgets::frameSprite("txt_zukan_rare_101.png", kZukanSwipeLayerName);
    // In the panel's top right corner, beside the name: further right it stuck out of the panel.
    m_rareSprite->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
    m_rareSprite->setPosition(engine::Vec2(panel.width - 8.0f, panel.height - 8.0f));
    m_descriptionBg->addChild(m_rareSprite, 0);
    m_nameLabel = CollectionWidgets::label("", 18.0f, kZukanSwipeLayerName);
    // White on the pale panel: the outline every value label carries keeps it readable.
    m_nameLabel->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
    // Name and description read from the panel's top down, the description under the name's line.
    m_nameLabel->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    m_nameLabel->setPosition(engine::Vec2(10.0f, panel.height - 10.0f));
    m_descriptionBg->addChild(m_nameLabel, 0);
    m_descriptionLabel = engine::Label::createWithTTF("", GameFonts::kMedium, 12.0f);
    if (!m_descriptionLabel)
    {
        engine::logWarning("CollectionZukanSwipeLayer: no font \"%s\"", GameFonts::kMedium);
        m_descriptionLabel = engine::Label::create();
    }
    m_descriptionLabel->setColor(engine::Color3B(0, 0, 0));
    // Width 20 less than the panel, for the 10-point insets on each side. Height 0 lets the label
    // grow with its text. Breaking lines without spaces wraps text that has none.
    m_descriptionLabel->setDimensions(panel.width - 20.0f, 0.0f);
    m_descriptionLabel->setLineBreakWithoutSpace(true);
    m_descriptionLabel->setLineHeight(35.0f);
    m_descriptionLabel->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    m_descriptionLabel->setPosition(engine::Vec2(10.0f, panel.height - 10.0f - kNameLine));
    m_descriptionBg->addChild(m_descriptionLabel, 0);

    int tab = 3;
    m_footer = MenuComponent::create(&tab);
    addComponent(m_footer);
}

void CollectionZukanSwipeLayer::onEnter()
{
    engine::Layer::onEnter();
    // onEnter can run more than once, so the title, menu and bands are built only on the first
    // entry. engine::Layer::onEnter has run before, so the footer component has had its own first
    // onEnter when the bands are measured.
    if (!m_setupFlg)
    {
        m_setupFlg = true;
        engine::Sprite* title = CollectionWidgets::title("ttl_zukan_seibutu.png", kZukanSwipeLayerName);
        addChild(title, 1);
        m_menu = CollectionWidgets::windowMenu();
        addChild(m_menu, 0);
        m_backItem = CollectionWidgets::backButton(
            title->getPositionY(), [this](engine::Ref* sender) { backTapped(sender); }, kZukanSwipeLayerName);
        m_menu->addChild(m_backItem);
        m_bands = MenuComponent::measureBands(this, CollectionWidgets::topRowBottom(title, m_backItem));

        const engine::Size win = engine::Director::getInstance()->getWinSize();
        const float panelHeight = m_descriptionBg->getContentSize().height;
        // Centred, so the panel's bottom edge sits on the footer's top.
        m_descriptionBg->setPosition(engine::Vec2(win.width / 2.0f, m_bands.footerTop + panelHeight / 2.0f));
        // Where half the window's height falls on the panel (short windows), the arrows stand on its top.
        for (engine::Layer* page : m_pager ? m_pager->getPages() : engine::Vector<engine::Layer*>())
        {
            if (auto* zukanPage = dynamic_cast<CollectionZukanLayer*>(page))
                zukanPage->keepArrowsAbove(m_bands.footerTop + panelHeight);
        }
    }
    // This runs on every entry, not only the first.
    showTexts(m_zukanID);
}

void CollectionZukanSwipeLayer::onEnterTransitionDidFinish()
{
    // Kept from the pages on purpose: their pictures are set by the page changes.
}

int CollectionZukanSwipeLayer::indexOf(int id) const
{
    int index = 0;
    // Linear scan; an id that is not found yields the list's size.
    for (const engine::Value& entry : m_zukanIDList)
    {
        if (entry.asInt() == id)
            break;
        ++index;
    }
    return index;
}

int CollectionZukanSwipeLayer::caughtAt(int index) const
{
    const int count = static_cast<int>(m_zukanIDList.size());
    if (count == 0)
        return m_zukanID;
    // The double modulo also wraps negative indexes. With a count of 3, index -1 gives ((-1 % 3) +
    // 3) % 3 = 2, and index 3 gives 0.
    index = ((index % count) + count) % count;
    return m_zukanIDList[static_cast<size_t>(index)].asInt();
}

void CollectionZukanSwipeLayer::showTexts(int id)
{
    std::string missing;
    // The first table maps the creature id to a row whose "type" selects the row in the second
    // table that holds the name and description.
    const engine::ValueMap row = m_trevanidLastInfoDM ? m_trevanidLastInfoDM->getInfoById(id) : engine::ValueMap();
    std::string name;
    std::string description;
    auto type = row.find("type");
    if (type == row.end())
    {
        missing = "\"type\"";
    }
    else
    {
        const engine::ValueMap kind =
            m_trevanidDM ? m_trevanidDM->getInfoByTypeno(type->second.asInt()) : engine::ValueMap();
        name = zukanTextOf(kind, "name", missing);
        description = zukanTextOf(kind, "description", missing);
    }
    if (!missing.empty())
        engine::logOnce(engine::StringUtils::format("CollectionZukanSwipeLayer:texts:%d", id),
                        engine::LogLevel::Warning, "CollectionZukanSwipeLayer: creature %d has no %s", id,
                        missing.c_str());
    m_nameLabel->setString(name);
    m_descriptionLabel->setString(description);
    // Under the name's line, as tall as its font makes it.
    m_descriptionLabel->setPositionY(m_nameLabel->getPositionY() -
                                     std::max(kNameLine, m_nameLabel->getContentSize().height + 2.0f));
}

void CollectionZukanSwipeLayer::showRarity(int id)
{
    const engine::ValueMap row = m_trevanidLastInfoDM ? m_trevanidLastInfoDM->getInfoById(id) : engine::ValueMap();
    auto rarity = row.find("rareLv");
    // The rarity level is appended after "10": rareLv 3 gives txt_zukan_rare_103.png, and a row
    // without rareLv gives the frame ending in 100.
    const std::string frameName =
        engine::StringUtils::format("txt_zukan_rare_10%d.png", rarity == row.end() ? 0 : rarity->second.asInt());
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame)
    {
        engine::logOnce(engine::StringUtils::format("CollectionZukanSwipeLayer:rarity:%d", id),
                        engine::LogLevel::Warning, "CollectionZukanSwipeLayer: creature %d has no badge \"%s\"", id,
                        frameName.c_str());
        return;
    }
    m_rareSprite->setSpriteFrame(frame);
}

CollectionZukanLayer* CollectionZukanSwipeLayer::pageWithTag(int tag) const
{
    return CircularPages::withTag<CollectionZukanLayer>(m_pager, tag);
}

void CollectionZukanSwipeLayer::scrollLayerScrollingStarted(engine::PagedScrollLayer*) {}

void CollectionZukanSwipeLayer::scrollLayerScrolledToPageNumber(engine::PagedScrollLayer* sender, int pageTag)
{
    pageChanged(sender, pageTag);
}

void CollectionZukanSwipeLayer::pageChanged(engine::PagedScrollLayer* pager, int tag)
{
    // Stored before any early return, so the arrows in prevPage and nextPage always turn from the
    // last page reported.
    m_pageTag = tag;
    if (!pager)
        return;
    // During a tutorial, paging is locked and the panel, the grid flags and the neighbour pages
    // are not refreshed.
    if (GameSettings::getInstance()->getTutorialStep() >= 1)
    {
        pager->setMoving(true);
        return;
    }
    CollectionZukanLayer* current = pageWithTag(tag);
    if (!current)
        return;
    const int id = current->getZukanID();
    // m_zukanIndex follows the shown page; m_zukanID keeps the creature the screen was opened
    // with.
    m_zukanIndex = indexOf(id);

    if (CollectionZukan* grid = CollectionZukan::getInstance())
    {
        grid->setZukanFlg(id, 0);
        grid->hideNewMark(id);
    }
    showRarity(id);
    showTexts(id);
    // The arrows of the page that has become current are enabled here; an arrow tap disables them
    // until the next change.
    current->getMenu()->setEnabled(true);

    if (CollectionZukanLayer* before = pageWithTag(CircularPages::before(pager, tag)))
    {
        // With 3 caught creatures at index 0, the previous page gets caughtAt(-1), the one at
        // index 2.
        before->setZukanID(caughtAt(m_zukanIndex - 1));
        before->updateImage();
    }
    if (CollectionZukanLayer* after = pageWithTag(CircularPages::after(pager, tag)))
    {
        // At the last index the next page wraps to entry 0, so turning forward from the last
        // creature shows the first.
        after->setZukanID(m_zukanIndex < m_zukanCnt - 1 ? caughtAt(m_zukanIndex + 1) : caughtAt(0));
        after->updateImage();
    }
    pager->setMoving(false);
}

void CollectionZukanSwipeLayer::prevPage()
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    // The tap sound plays even when the pager does not move.
    CircularPages::turnTo(m_pager, CircularPages::before(m_pager, m_pageTag));
}

void CollectionZukanSwipeLayer::nextPage()
{
    GSUtilSound::getInstance()->playSE("Sound_Tap", false, 0.2f);
    CircularPages::turnTo(m_pager, CircularPages::after(m_pager, m_pageTag));
}

void CollectionZukanSwipeLayer::backTapped(engine::Ref*)
{
    // A second pop would take the grid below away too.
    if (m_leaving)
        return;
    // The flag is only ever set, so later taps on this screen are ignored as well.
    m_leaving = true;
    GSUtilSound::getInstance()->playSE("Sound_Cancel", false, 0.2f);
    engine::Director::getInstance()->popScene();
}
