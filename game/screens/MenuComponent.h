#pragma once

#include "engine/scene/Component.h"

#include "game/screens/ScreenBands.h"

#include <string>

namespace engine
{
class Menu;
class Node;
class Sprite;
} // namespace engine

/// The footer of the main screens: five tabs (1 heroine, 2 lab, 3 collection,
/// 4 shop, 5 settings) over a bar, with the banner strip beneath. A screen
/// attaches it to its layer with the number of its own tab; the first
/// `onEnter` builds the bar into that layer (once). The component keeps no
/// reference to the nodes it adds: they live with the layer.
///
/// Other code finds it by the name "MenuComponent" and disables `getMenu()`
/// while a popup is open. Main thread only.
class MenuComponent : public engine::Component
{
public:
    /// `data` points to an int holding the tab number. Autoreleased; null on failure.
    static MenuComponent* create(void* data);

    bool init() override;
    virtual bool initWithData(void* data);
    void onEnter() override;
    void update(float delta) override;

    engine::Sprite* getNaviBg() const { return m_naviBg; }
    void setNaviBg(engine::Sprite* sprite) { m_naviBg = sprite; }
    engine::Menu* getMenu() const { return m_menu; }
    void setMenu(engine::Menu* menu) { m_menu = menu; }
    float getMenuPosY() const { return m_menuPosY; }
    void setMenuPosY(float y) { m_menuPosY = y; }
    float getNaviHeight() const { return m_naviHeight; }
    void setNaviHeight(float height) { m_naviHeight = height; }
    engine::Sprite* getBannerAd() const { return m_bannerAd; }
    void setBannerAd(engine::Sprite* sprite) { m_bannerAd = sprite; }
    bool getSetupFlg() const { return m_setupFlg; }
    void setSetupFlg(bool built) { m_setupFlg = built; }
    engine::Sprite* getNewMark() const { return m_newMark; }
    void setNewMark(engine::Sprite* sprite) { m_newMark = sprite; }
    int getTapCnt() const { return m_tapCnt; }
    void setTapCnt(int count) { m_tapCnt = count; }
    int getTabNo() const { return m_tabNo; }
    void setTabNo(int tab) { m_tabNo = tab; }

    /// Builds the bar into the owner.
    void setup();
    /// What tab `tab` (1..5) does when tapped.
    void tabTapped(int tab);

    /// The screen each tab leads to, by class name.
    static const char* targetOf(int tab);
    /// The footer of the screen that holds `node`: the one on `node` or on its nearest ancestor; null when none.
    static MenuComponent* findFor(const engine::Node* node);
    /// The bands of `screen`, whose top row ends at `topRowBottom` (`LayoutFit::kNoEdge`: it has none): the
    /// window's, with the footer's bar and banner strip where `screen` or its nearest ancestor has the footer.
    static ScreenBands measureBands(const engine::Node* screen, float topRowBottom = LayoutFit::kNoEdge);
    /// The top of the bar with its tabs in its owner's space, which panels over the screen keep above; 0 before
    /// `setup`.
    float getBarTop() const;
    /// The foot of the bar, the top of the banner strip under it, in its owner's space; 0 before `setup`.
    float getBannerTop() const;

private:
    MenuComponent() = default;

    /// Leaves for the screen of `tab`: sound, save-all, the new scene with a
    /// 0.5 s fade, the tab counter when no tutorial runs.
    void changeScreen(int tab);
    void countShopTap();

    engine::Sprite* m_naviBg = nullptr;
    engine::Menu* m_menu = nullptr;
    float m_menuPosY = 0.0f;
    float m_naviHeight = 0.0f;
    engine::Sprite* m_bannerAd = nullptr;
    bool m_setupFlg = false;
    engine::Sprite* m_newMark = nullptr;
    int m_tapCnt = 0;
    int m_tabNo = 0;
};
