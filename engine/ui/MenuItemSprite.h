#pragma once

#include "engine/ui/MenuItem.h"

namespace engine
{

/// A menu item drawn by up to three image nodes: normal, selected and
/// disabled. The images become children of the item (z 0, tags 1, 2 and 3,
/// anchor (0, 0)); the item's size is the normal image's. An image must not
/// have another parent; one that has is refused with a log line.
class MenuItemSprite : public MenuItem
{
public:
    static constexpr int kNormalTag = 1;
    static constexpr int kSelectedTag = 2;
    static constexpr int kDisabledTag = 3;

    /// Normal and selected images and a callback, no disabled image.
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const Callback& callback);
    /// Three images (the disabled one may be null), no callback.
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
    /// The full form; null when allocation fails. A null normal image is
    /// accepted with a log line: the item then has size 0 and is never hit.
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const Callback& callback);

    Node* getNormalImage() const { return m_normalImage; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabledImage; }
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    /// Forgets an image removed from outside, so no pointer outlives it.
    void removeChild(Node* child, bool cleanup = true) override;

    virtual void updateImagesVisibility();

protected:
    MenuItemSprite() = default;
    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite, const Callback& callback);

private:
    // Adds `image` as the child under `tag`; false (with a log line) when it has another parent.
    bool adoptImage(Node* image, int tag);

    Node* m_normalImage = nullptr;
    Node* m_selectedImage = nullptr;
    Node* m_disabledImage = nullptr;
};

} // namespace engine
