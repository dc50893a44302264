#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/Layer.h"

#include "game/screens/aquarium/LevelupGauge.h"

namespace engine
{
class Label;
class LayerColor;
class Menu;
class MenuItem;
class MenuItemSprite;
class ProgressTimer;
class Ref;
class Sprite;
namespace ui
{
class ScrollView;
}
} // namespace engine

class AquariumDM;
class AquariumInfoDM;

/// The lab's level-up screen: one row per opened aquarium with its level, a
/// bar toward the next level and a button that pours the raising points into
/// it. A full bar raises the level (1 to 10) and opens the announcement popup.
/// The run's results reach the disk when the run ends. Main thread only; one
/// live instance at a time.
class LevelupLayer : public engine::Layer, public engine::LiveInstance<LevelupLayer, engine::LiveFrom::MakeLive>
{
public:
    static constexpr int kTopLevel = 10;

    static LevelupLayer* create();

    ~LevelupLayer() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event) override;
    virtual int getAquariumNo() const { return m_aquariumNo; }
    virtual void setAquariumNo(int number) { m_aquariumNo = number; }
    virtual engine::Sprite* getTitle() const { return m_title; }
    virtual void setTitle(engine::Sprite* title) { m_title = title; }

    /// The announcement's OK: back to the list.
    void levelupPopupClosed();
    void lvupTapped(engine::Ref* sender);
    void closeTapped();
    /// Starts a run of `points` on the current aquarium; nothing for 0.
    void startExpGauge(int points);
    void updateExpGauge(float dt);

    engine::Menu* getCloseMenu() const { return m_closeMenu; }
    engine::Menu* getLvupMenu() const { return m_lvupMenu; }
    engine::LayerColor* getListLayer() const { return m_listLayer; }
    engine::ui::ScrollView* getScrollView() const { return m_scrollView; }
    engine::Sprite* getTickerBar() const { return m_tickerBar; }

private:
    bool setup();
    void addTitle();
    /// The bar under the title with its line of text running through it.
    void addTicker();
    void addCloseMenu();
    /// The picture, name, level, bar, button and points needed of aquarium `i`'s row; its button joins
    /// `buttons`.
    void fillRow(engine::Sprite* rowSprite, int i, AquariumInfoDM* info, engine::Vector<engine::MenuItem*>& buttons);
    /// The buttons' menu and the scroll view over the list; false when either cannot be made.
    bool addScrollList(const engine::Vector<engine::MenuItem*>& buttons);
    /// The row's bar toward the next level, or null without its images.
    engine::ProgressTimer* addRowBar(engine::Sprite* rowSprite, int i);
    /// The points still needed and the bar's fill; a row at the top level (or without a requirement) shows
    /// the top-level button, which then does nothing.
    void showRowProgress(engine::Sprite* rowSprite, int i, int level, AquariumInfoDM* info, engine::ProgressTimer* bar,
                         engine::MenuItemSprite* button);
    /// Shows row `i` at the top level: max images, no button, no requirement.
    void showTopLevel(int i, engine::MenuItemSprite* button);
    void levelUp(engine::Node* row, engine::ProgressTimer* bar, engine::Label* labPoints);
    engine::MenuItemSprite* button(int i) const;
    engine::Node* row(int i) const;

    engine::Menu* m_closeMenu = nullptr;
    engine::Menu* m_lvupMenu = nullptr;
    engine::LayerColor* m_listLayer = nullptr;
    engine::ui::ScrollView* m_scrollView = nullptr;
    engine::RefPtr<AquariumDM> m_aquariumDM;
    engine::Sprite* m_tickerBar = nullptr;
    int m_aquariumNo = -1;
    engine::Sprite* m_title = nullptr;
    LevelupGauge m_gauge;
};
