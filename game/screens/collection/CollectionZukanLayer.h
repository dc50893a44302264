#pragma once

#include "engine/scene/Layer.h"

namespace engine
{
class Menu;
class Sprite;
} // namespace engine

/// One page of the creature pages: the big picture of one creature and the two arrows that turn the
/// pages. The screen keeps three pages and gives them new creatures as it turns (`setZukanID`, then
/// `updateImage`). The arrow menu starts disabled; the screen enables the current page's menu when a
/// page change ends, and an arrow tap disables it again until the next one. Main thread only.
class CollectionZukanLayer : public engine::Layer
{
public:
    static constexpr int kLeftTag = 100;
    static constexpr int kRightTag = 101;

    /// `data` points to an int creature id. Autoreleased; null when init fails.
    static CollectionZukanLayer* create(void* data);

    using engine::Layer::init;
    virtual bool init(void* data);
    void onEnterTransitionDidFinish() override;

    virtual engine::Menu* getMenu() const { return m_menu; }
    virtual void setMenu(engine::Menu* menu) { m_menu = menu; }
    virtual int getZukanID() const { return m_zukanID; }
    virtual void setZukanID(int id) { m_zukanID = id; }
    virtual engine::Sprite* getImage() const { return m_image; }
    virtual void setImage(engine::Sprite* image) { m_image = image; }

    /// Shows the big picture of `getZukanID()`.
    void updateImage();
    /// Raises the arrows, where they stand lower, so they keep the usual gap above `floor` (window points): the
    /// screen's description panel, whose top that is, is drawn over the pages.
    void keepArrowsAbove(float floor);
    void arrowTapped(engine::Ref* sender);

private:
    CollectionZukanLayer() = default;

    engine::Menu* m_menu = nullptr;
    int m_zukanID = 0;
    engine::Sprite* m_image = nullptr;
};
