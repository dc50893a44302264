/*
 * Keeps up to three image nodes as children of the item and picks which one is visible from the
 * enabled and selected flags. Each setter adopts the new image, drops the old child and calls
 * updateImagesVisibility, and the normal image also sets the item's content size. removeChild
 * clears any slot whose node is removed, so the three pointers follow the child list.
 */
#include "engine/ui/MenuItemSprite.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"

#include <new>

namespace engine
{

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const Callback& callback)
{
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite)
{
    return create(normalSprite, selectedSprite, disabledSprite, Callback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const Callback& callback)
{
    auto* item = new (std::nothrow) MenuItemSprite();
    return finishCreate(item, item && item->init() &&
                                  item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback));
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const Callback& callback)
{
    // Also marks the item enabled and unselected before the images are set, so each
    // updateImagesVisibility call below starts from that state.
    MenuItem::initWithCallback(callback);
    if (!normalSprite)
        logWarning("MenuItemSprite: created without a normal image; the item has size 0 and cannot be tapped");
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    setContentSize(m_normalImage ? m_normalImage->getContentSize() : Size::ZERO);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool MenuItemSprite::adoptImage(Node* image, int tag)
{
    // An image already owned by this item is kept in place rather than added a second time.
    if (image->getParent() && image->getParent() != this)
    {
        logWarning("MenuItemSprite: image '%s' already has a parent; it is not used", image->getName().c_str());
        return false;
    }
    if (!image->getParent())
        addChild(image, 0, tag);
    image->setAnchorPoint(Vec2(0.0f, 0.0f));
    return true;
}

void MenuItemSprite::setNormalImage(Node* image)
{
    // Setting the current image again does nothing; otherwise the new image is adopted before the
    // old one is removed, and a refused image leaves the slot empty.
    if (image == m_normalImage)
        return;
    if (image && !adoptImage(image, kNormalTag))
        image = nullptr;
    // Calls Node::removeChild directly, bypassing this class's override; the size is then set from
    // the new image.
    if (m_normalImage)
        Node::removeChild(m_normalImage, true);
    m_normalImage = image;
    setContentSize(m_normalImage ? m_normalImage->getContentSize() : Size::ZERO);
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    // A node already in the normal slot is refused without a log line, so one node never fills two
    // slots.
    if (image == m_normalImage || image == m_selectedImage)
        return;
    if (image && !adoptImage(image, kSelectedTag))
        image = nullptr;
    if (m_selectedImage)
        Node::removeChild(m_selectedImage, true);
    m_selectedImage = image;
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    if (image == m_normalImage || image == m_disabledImage)
        return;
    if (image && !adoptImage(image, kDisabledTag))
        image = nullptr;
    if (m_disabledImage)
        Node::removeChild(m_disabledImage, true);
    m_disabledImage = image;
    updateImagesVisibility();
}

// Each slot holding the removed node is cleared; losing the normal image also drops the item's
// size to zero, as if it had been created without one.
void MenuItemSprite::removeChild(Node* child, bool cleanup)
{
    if (child && child == m_normalImage)
    {
        m_normalImage = nullptr;
        setContentSize(Size::ZERO);
    }
    if (child && child == m_selectedImage)
        m_selectedImage = nullptr;
    if (child && child == m_disabledImage)
        m_disabledImage = nullptr;
    Node::removeChild(child, cleanup);
}

// Without a normal image only the flag changes. With a selected image it replaces the normal one;
// with none the normal image stays up, so selection shows nothing.
void MenuItemSprite::selected()
{
    MenuItem::selected();
    if (!m_normalImage)
        return;
    if (m_disabledImage)
        m_disabledImage->setVisible(false);
    if (m_selectedImage)
    {
        m_normalImage->setVisible(false);
        m_selectedImage->setVisible(true);
    }
    else
    {
        m_normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    if (!m_normalImage)
        return;
    m_normalImage->setVisible(true);
    if (m_selectedImage)
        m_selectedImage->setVisible(false);
    if (m_disabledImage)
        m_disabledImage->setVisible(false);
}

void MenuItemSprite::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    // The disabled image shows only when the item is disabled and has one; a disabled item without
    // it keeps its normal image. For example, disabled with all three images shows only the
    // disabled one, and the selected image is hidden either way.
    const bool showDisabled = !m_enabled && m_disabledImage;
    if (m_normalImage)
        m_normalImage->setVisible(!showDisabled);
    if (m_selectedImage)
        m_selectedImage->setVisible(false);
    if (m_disabledImage)
        m_disabledImage->setVisible(showDisabled);
}

} // namespace engine
