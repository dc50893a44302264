#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/Layer.h"

#include "game/screens/ScreenBands.h"

namespace engine
{
class LayerColor;
class MenuItemSprite;
class MenuItemToggle;
class Scene;
class Sprite;
} // namespace engine

class ScrollMenu;
class ScrollViewEx;

/// The settings screen (footer tab 5): switches for music, sound effects and reminders, the
/// recommended-apps page and a staff-credit page that slides in from the right.
///
/// Music and effects take effect at once; reminders follow the switch the next time the app goes to the
/// background. Every switch is written to disk right after the touch that flipped it, so a killed app
/// keeps it. One screen is live at a time (`getInstance`). Main thread only.
class SettingLayer : public engine::Layer, public engine::LiveInstance<SettingLayer, engine::LiveFrom::MakeLive>
{
public:
    /// A new scene holding a new screen, which becomes the live one.
    static engine::Scene* createScene();
    static SettingLayer* create();

    ~SettingLayer() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    virtual engine::Sprite* getTitleSprite() const { return m_titleSprite; }
    virtual void setTitleSprite(engine::Sprite* sprite) { m_titleSprite = sprite; }
    virtual bool getBuiltFlg() const { return m_builtFlg; }
    virtual void setBuiltFlg(bool built) { m_builtFlg = built; }
    virtual ScrollViewEx* getSettingView() const { return m_settingView; }
    virtual void setSettingView(ScrollViewEx* view) { m_settingView = view; }

    ScrollViewEx* getCreditView() const { return m_creditView; }
    engine::LayerColor* getSettingPanel() const { return m_settingPanel; }
    engine::LayerColor* getCreditPanel() const { return m_creditPanel; }
    ScrollMenu* getSettingMenu() const { return m_settingMenu; }
    ScrollMenu* getCreditMenu() const { return m_creditMenu; }
    engine::MenuItemSprite* getBackItem() const { return m_backItem; }
    /// The screen's bands, its title and back button as the top row; measured on its first entry.
    const ScreenBands& getBands() const { return m_bands; }
    engine::MenuItemToggle* getBgmToggle() const { return m_bgmToggle; }
    engine::MenuItemToggle* getSeToggle() const { return m_seToggle; }
    engine::MenuItemToggle* getNotificationToggle() const { return m_notificationToggle; }
    engine::MenuItemSprite* getRecommendItem() const { return m_recommendItem; }
    engine::MenuItemSprite* getCreditItem() const { return m_creditItem; }
    engine::MenuItemSprite* getHomepageItem() const { return m_homepageItem; }
    /// Whether the staff-credit page is shown (the settings view moved a window width to the left).
    bool isCreditShown() const;

    void bgmTapped(engine::Ref* sender);
    void seTapped(engine::Ref* sender);
    void notificationTapped(engine::Ref* sender);
    void recommendTapped(engine::Ref* sender);
    void homepageTapped(engine::Ref* sender);
    void creditTapped(engine::Ref* sender);
    /// Back to the settings page at once (the credit page's back button and the footer's own tab).
    void showSettingTop();

private:
    SettingLayer() = default;

    void setup();
    void setupCredits();
    ScrollViewEx* makeView(ScrollMenu* menu, engine::LayerColor* panel, float x);
    /// How a page fits a view `room` points tall.
    struct PageFit
    {
        float view = 0.0f;
        bool scrolls = false;
    };
    /// How far down from its top the page's pictures and buttons reach, with the margin under the last.
    static float pageExtent(ScrollMenu* menu, engine::LayerColor* panel);
    /// Sizes `panel` (and moves what it and `menu` hold with its top) so the view, at most `room` tall, starts
    /// and ends its scroll between pictures and buttons, never across one.
    static PageFit fitPage(ScrollMenu* menu, engine::LayerColor* panel, float room);
    /// Writes the settings once the touch that changed them is handled.
    void saveSoon();

    ScrollMenu* m_settingMenu = nullptr;
    ScrollMenu* m_creditMenu = nullptr;
    engine::LayerColor* m_dimLayer = nullptr;
    engine::LayerColor* m_settingPanel = nullptr;
    engine::LayerColor* m_creditPanel = nullptr;
    engine::MenuItemSprite* m_backItem = nullptr;
    engine::Sprite* m_titleSprite = nullptr;
    bool m_builtFlg = false;
    ScreenBands m_bands;
    ScrollViewEx* m_settingView = nullptr;
    ScrollViewEx* m_creditView = nullptr;
    engine::MenuItemToggle* m_bgmToggle = nullptr;
    engine::MenuItemToggle* m_seToggle = nullptr;
    engine::MenuItemToggle* m_notificationToggle = nullptr;
    engine::MenuItemSprite* m_recommendItem = nullptr;
    engine::MenuItemSprite* m_creditItem = nullptr;
    engine::MenuItemSprite* m_homepageItem = nullptr;
};
