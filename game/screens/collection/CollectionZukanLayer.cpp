/*
 * Shows one creature's page: its large picture below the encyclopedia title line, with left and
 * right arrows over it. init reads the creature id from the int that data points to, then builds
 * the picture and a window-sized menu holding the two arrows, which starts disabled. Once the
 * enter transition finishes, updateImage swaps in the texture again through the texture cache. A
 * tapped arrow disables the menu and turns the page through the live swipe screen; keepArrowsAbove
 * lets the caller lift the arrows over a panel's edge.
 */
#include "game/screens/collection/CollectionZukanLayer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/collection/CollectionWidgets.h"
#include "game/screens/collection/CollectionZukanSwipeLayer.h"

#include <new>

namespace
{

const char* const kZukanLayerName = "CollectionZukanLayer";

std::string bigPicture(int id)
{
    // Example: id 7 gives "big/cb_107.png".
    return engine::StringUtils::format("big/cb_1%02d.png", id);
}

} // namespace

CollectionZukanLayer* CollectionZukanLayer::create(void* data)
{
    auto* layer = new (std::nothrow) CollectionZukanLayer();
    return engine::finishCreate(layer, layer && layer->init(data));
}

bool CollectionZukanLayer::init(void* data)
{
    // data must point to an int holding the creature id; a null pointer makes create return null.
    if (!engine::Layer::init() || !data)
        return false;
    m_zukanID = *static_cast<const int*>(data);
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    // The picture hangs from the line of the encyclopedia's title, which stands in one place on every screen.
    const float titleY = CollectionWidgets::title("ttl_zukan_seibutu.png", kZukanLayerName)->getPositionY();

    m_image = CollectionWidgets::imageSprite(bigPicture(m_zukanID), kZukanLayerName);
    // With a top-middle anchor, these offsets set where the picture's top edge hangs: 30 points
    // below the title on a pad, with the picture at 80% scale, and 75 points below otherwise.
    m_image->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    if (GameSettings::getInstance()->getPadFlg())
    {
        m_image->setScale(0.8f);
        m_image->setPosition(engine::Vec2(win.width / 2.0f, titleY - 30.0f));
    }
    else
    {
        m_image->setPosition(engine::Vec2(win.width / 2.0f, titleY - 75.0f));
    }
    addChild(m_image, 0);

    m_menu = CollectionWidgets::windowMenu();
    // The arrows do not respond while the menu is disabled.
    m_menu->setEnabled(false);
    addChild(m_menu, 10);
    auto tapped = [this](engine::Ref* sender) { arrowTapped(sender); };
    engine::MenuItemSprite* left = CollectionWidgets::button("btn_left.png", tapped, kZukanLayerName);
    left->setTag(kLeftTag);
    const float arrowWidth = left->getContentSize().width;
    // Each arrow's centre is one arrow width in from its side of the window, and both arrows sit
    // at half the window height.
    left->setPosition(engine::Vec2(arrowWidth, win.height / 2.0f));
    m_menu->addChild(left);
    engine::MenuItemSprite* right = CollectionWidgets::button("btn_right.png", tapped, kZukanLayerName);
    right->setTag(kRightTag);
    right->setPosition(engine::Vec2(win.width - right->getContentSize().width, left->getPositionY()));
    m_menu->addChild(right);

    GSUtil::getInstance()->sendScreenName("图鉴详细画面");
    return true;
}

void CollectionZukanLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    updateImage();
}

void CollectionZukanLayer::updateImage()
{
    if (!m_image)
        return;
    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(bigPicture(m_zukanID));
    if (!texture)
    {
        // A missing picture is warned about only once per path, since this can run on every entry.
        engine::logOnce("CollectionZukanLayer:" + bigPicture(m_zukanID), engine::LogLevel::Warning,
                        "CollectionZukanLayer: no image \"%s\"", bigPicture(m_zukanID).c_str());
        return;
    }
    m_image->setTexture(texture);
    const engine::Size size = m_image->getContentSize();
    // The texture rect becomes the sprite's current content size, taken from the origin of the
    // texture.
    m_image->setTextureRect(engine::Rect(0.0f, 0.0f, size.width, size.height));
}

void CollectionZukanLayer::keepArrowsAbove(float floor)
{
    for (int tag : {kLeftTag, kRightTag})
    {
        engine::Node* arrow = m_menu ? m_menu->getChildByTag(tag) : nullptr;
        if (!arrow)
            continue;
        // Only the panel under them counts: above, they stand over their own picture.
        const LayoutFit::Span span{arrow->getContentSize().height, arrow->getPositionY(), arrow->getScale()};
        // Only the y changes: each arrow's centre is moved to the centre that LayoutFit::keepAbove
        // returns for its height, y and scale against `floor`.
        arrow->setPositionY(LayoutFit::keepAbove(span, floor).centre);
    }
}

void CollectionZukanLayer::arrowTapped(engine::Ref* sender)
{
    auto* item = dynamic_cast<engine::Node*>(sender);
    // The menu is disabled before the checks, so a second tap is ignored even when no page turn
    // follows.
    m_menu->setEnabled(false);
    CollectionZukanSwipeLayer* screen = CollectionZukanSwipeLayer::getInstance();
    if (!screen || !item)
        return;
    // Any tag other than the left one, which is only the right arrow here, goes to the next page.
    if (item->getTag() == kLeftTag)
        screen->prevPage();
    else
        screen->nextPage();
}
