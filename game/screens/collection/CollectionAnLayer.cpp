/*
 * Shows one gallery picture in a zoomable scroll view, blacked out with a "？" label while the
 * story has not reached it, plus two arrow buttons that ask the live gallery to turn. `init`
 * builds the view, the label and the disabled arrow menu. `refresh` runs after the enter
 * transition and whenever the gallery assigns a new number; it swaps the texture, applies the lock
 * look and resets the zoom. `arrowTapped` disables the menu, and the gallery enables it again when
 * the next page becomes current.
 */
#include "game/screens/collection/CollectionAnLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/extension/ScrollView.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/collection/CollectionAnSwipeLayer.h"
#include "game/screens/collection/CollectionWidgets.h"

namespace
{

const char* const kAnLayerName = "CollectionAnLayer";
constexpr int kLeftArrowTag = 100;
constexpr int kRightArrowTag = 101;

// The newest page; nothing reads it.
CollectionAnLayer* s_lastPage = nullptr;

std::string pictureFile(int number)
{
    // Picture 3 gives "c_300.png".
    return engine::StringUtils::format("c_%d00.png", number);
}

} // namespace

CollectionAnLayer* CollectionAnLayer::create(void* data)
{
    auto* page = new (std::nothrow) CollectionAnLayer();
    // Both a failed nothrow allocation and a failed init hand finishCreate false.
    return engine::finishCreate(page, page && page->init(data));
}

float CollectionAnLayer::minimumZoom()
{
    GameSettings* settings = GameSettings::getInstance();
    // Pad is checked first, then tall screen, then the default; `resetZoom` uses the same value as
    // the start zoom.
    if (settings->getPadFlg())
        return 0.36f;
    return settings->getTallScreenFlg() ? 0.48f : 0.43f;
}

CollectionAnLayer::CollectionAnLayer()
{
    s_lastPage = this;
}

CollectionAnLayer::~CollectionAnLayer()
{
    // Cleared only if no newer page has taken the pointer since.
    if (s_lastPage == this)
        s_lastPage = nullptr;
}

bool CollectionAnLayer::init(void* data)
{
    if (!engine::Layer::init())
        return false;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Size win = director->getWinSize();
    GameSettings* settings = GameSettings::getInstance();

    m_scrollView = engine::extension::ScrollView::create(visible);
    if (!m_scrollView)
        return false;
    // A null `data` falls back to picture 1; the int is only read here.
    m_pictureNo = data ? *static_cast<int*>(data) : 1;

    m_picture = CollectionWidgets::imageSprite(pictureFile(m_pictureNo), kAnLayerName);
    // The picture itself is the scrolled container, anchored bottom-left and raised 50 points, and
    // the content size matches it.
    m_picture->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    m_picture->setPosition(engine::Vec2(0.0f, 50.0f));
    m_pictureColor = m_picture->getColor();
    m_scrollView->setContainer(m_picture);
    m_scrollView->setContentSize(m_picture->getContentSize());
    m_scrollView->setDelegate(this);

    // This zoom and the centred offset below are replaced by `resetZoom` at the end of init.
    m_scrollView->setZoomScale(0.2f);
    m_scrollView->setMinScale(minimumZoom());
    m_scrollView->setMaxScale(3.0f);
    m_scrollView->setDirection(engine::extension::ScrollView::Direction::BOTH);
    m_scrollView->setTouchEnabled(false);
    addChild(m_scrollView);
    const engine::Size picture = m_picture->getContentSize();
    // For a 640×1136 view and a 1000×1400 picture the offset is (−180, −132).
    m_scrollView->setContentOffset(
        engine::Vec2((visible.width - picture.width) / 2.0f, (visible.height - picture.height) / 2.0f), false);

    m_lockLabel = CollectionWidgets::label("？", 50.0f, kAnLayerName);
    // As a child of the picture, the label zooms and pans with it, placed at half its width and
    // 60% of its height.
    m_lockLabel->setPosition(engine::Vec2(picture.width / 2.0f, picture.height * 0.6f));
    m_lockLabel->setVisible(false);
    m_picture->addChild(m_lockLabel);

    m_menu = CollectionWidgets::windowMenu();
    // The menu stays disabled until the gallery makes this page current; z 10 keeps the arrows
    // above the scroll view.
    m_menu->setEnabled(false);
    addChild(m_menu, 10);
    // Both arrows call `arrowTapped`; the tag set here is how it tells left from right.
    auto arrow = [this](const char* frame, int tag)
    {
        engine::MenuItemSprite* item = CollectionWidgets::button(
            frame, [this](engine::Ref* sender) { arrowTapped(sender); }, kAnLayerName);
        item->setTag(tag);
        m_menu->addChild(item);
        return item;
    };
    // On a pad the arrows sit 50 points above the window's vertical centre.
    const float arrowY = settings->getPadFlg() ? win.height / 2.0f + 50.0f : win.height / 2.0f;
    engine::MenuItemSprite* left = arrow("btn_left.png", kLeftArrowTag);
    // Each arrow is inset from its edge of the window by its own width.
    left->setPosition(engine::Vec2(left->getContentSize().width, arrowY));
    engine::MenuItemSprite* right = arrow("btn_right.png", kRightArrowTag);
    right->setPosition(engine::Vec2(win.width - right->getContentSize().width, arrowY));

    GSUtil::getInstance()->sendScreenName("杏酱的收藏品画面");
    resetZoom();
    return true;
}

void CollectionAnLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    refresh();
}

void CollectionAnLayer::scrollViewDidScroll(engine::extension::ScrollView*) {}

void CollectionAnLayer::scrollViewDidZoom(engine::extension::ScrollView*) {}

void CollectionAnLayer::resetZoom()
{
    GameSettings* settings = GameSettings::getInstance();
    m_scrollView->setZoomScale(minimumZoom(), false);
    // The x offset follows the same device checks as `minimumZoom`, and y is always 0; zoom and
    // offset change without animation.
    const float x = settings->getPadFlg() ? 40.0f : settings->getTallScreenFlg() ? -4.0f : 20.0f;
    m_scrollView->setContentOffset(engine::Vec2(x, 0.0f), false);
}

void CollectionAnLayer::refresh()
{
    const std::string file = pictureFile(m_pictureNo);
    // `addImage` returns the cached texture or loads it; when that fails, the old picture stays
    // and a warning is logged.
    if (engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(file))
    {
        m_picture->setTexture(texture);
        // The rect is reset to the whole new texture, so a picture of another size is not cut to
        // the previous rect.
        m_picture->setTextureRect(engine::Rect(engine::Vec2::ZERO, texture->getContentSize()));
    }
    else
    {
        engine::logWarning("CollectionAnLayer: no image \"%s\"", file.c_str());
    }
    // Story 3 locks picture 4 but shows pictures 1 to 3.
    const bool locked = GameSettings::getInstance()->getCurrentStoryID() < m_pictureNo;
    // Black gives the silhouette; otherwise the colour saved in init is restored.
    m_picture->setColor(locked ? engine::Color3B(0, 0, 0) : m_pictureColor);
    m_lockLabel->setVisible(locked);
    resetZoom();
}

void CollectionAnLayer::arrowTapped(engine::Ref* sender)
{
    auto* item = dynamic_cast<engine::Node*>(sender);
    // A sender that is not a node counts as the right arrow.
    const int tag = item ? item->getTag() : kRightArrowTag;
    // Disabling first means a second tap does nothing until the next page change enables the new
    // page's menu.
    m_menu->setEnabled(false);
    CollectionAnSwipeLayer* gallery = CollectionAnSwipeLayer::getInstance();
    // With no live gallery nothing turns, and this menu stays disabled.
    if (!gallery)
        return;
    if (tag == kLeftArrowTag)
        gallery->prevPage();
    else
        gallery->nextPage();
}
