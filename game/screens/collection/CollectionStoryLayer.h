#pragma once

#include "engine/scene/EventKeyboard.h"
#include "engine/scene/Layer.h"

#include "game/screens/ScreenBands.h"

namespace engine
{
class LayerColor;
class MenuItemSprite;
class Scene;
class Sprite;
} // namespace engine

class ScrollMenu;
class ScrollViewEx;

/// The story chapters reached, one row each with the chapter's opening and, once the chapter is done, its
/// ending; a tap replays that part in the story player, which comes back here afterwards. Parts never
/// replayed carry a "new" mark. The list's scroll position is kept in the settings when the list goes, so
/// a return from a replay shows the list where it was. Main thread only.
class CollectionStoryLayer : public engine::Layer
{
public:
    /// Tag of a part button's "new" mark.
    static constexpr int kNewMarkTag = 100;
    /// Bytes of a part's first line shown before "…".
    static constexpr int kFirstLineBytes = 54;

    /// A new scene holding a new list.
    static engine::Scene* createScene();
    static CollectionStoryLayer* create();

    ~CollectionStoryLayer() override;

    void onEnter() override;
    bool init() override;
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    virtual engine::Sprite* getTitleSprite() const { return m_titleSprite; }
    virtual void setTitleSprite(engine::Sprite* sprite) { m_titleSprite = sprite; }
    virtual bool getSetupFlg() const { return m_setupFlg; }
    virtual void setSetupFlg(bool built) { m_setupFlg = built; }

    engine::LayerColor* getListLayer() const { return m_listLayer; }
    /// The part buttons, chapter by chapter, opening before ending.
    ScrollMenu* getScrollMenu() const { return m_scrollMenu; }
    /// Null until the first entry.
    ScrollViewEx* getScrollView() const { return m_scrollView; }
    engine::MenuItemSprite* getBackItem() const { return m_backItem; }
    /// The list's bands, its title and back button as the top row; the footer's measured on its first entry.
    const ScreenBands& getBands() const { return m_bands; }

    void setup();
    void storyTapped(engine::Ref* sender);
    void backTapped(engine::Ref* sender);
    void scrollViewEvent(engine::Ref* sender, int eventType);

private:
    CollectionStoryLayer() = default;

    engine::MenuItemSprite* partButton(int chapter, int part, const engine::Vec2& rowCentre);

    engine::LayerColor* m_listLayer = nullptr;
    ScrollMenu* m_scrollMenu = nullptr;
    engine::Sprite* m_titleSprite = nullptr;
    bool m_setupFlg = false;
    ScrollViewEx* m_scrollView = nullptr;
    engine::MenuItemSprite* m_backItem = nullptr;
    bool m_leaving = false;
    // The list scrolls in a window from the top row's bottom down to the footer's bar.
    ScreenBands m_bands;
};
