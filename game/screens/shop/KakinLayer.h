#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"

#include "game/screens/purchase/InAppManagerDelegate.h"

#include <string>

namespace engine
{
class LayerColor;
class Menu;
class MenuItemSprite;
class Ref;
} // namespace engine

class KakakuValueDM;
class ScrollMenu;
class ScrollViewEx;

/// A small gold-pack popup: the 200, 600 and 1300 packs with their cached
/// store prices and a buy button each, on a panel with a close button, over a
/// dim layer that swallows touches. A pack without a cached price has no
/// price and cannot be bought, nor can one whose gold would pass the cap.
/// The gold is credited by the purchase component; the panel only unlocks and
/// lets a live shop show the new total. Main thread only.
class KakinLayer : public engine::Layer, public InAppManagerDelegate
{
public:
    static constexpr int kPacks = 3;
    static constexpr int kRowTag = 100;

    static KakinLayer* create();

    ~KakinLayer() override;
    bool init() override;
    void onEnter() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    /// Builds the list the first time, afterwards refreshes its prices; unlocks.
    void onLoadKakaku(float dt);
    void buyTapped(engine::Ref* sender);
    /// Removes the panel; a live shop gets the purchase calls back.
    void closeTapped();

    void purchased(const std::string& productId) override;
    void canceled() override;
    void loadDone() override;
    void priceListLoaded(const std::string& text) override;

    engine::Node* getPanel() const { return m_panel; }
    engine::Menu* getPanelMenu() const { return m_panelMenu; }
    ScrollMenu* getKakakuMenu() const { return m_kakakuMenu; }
    engine::LayerColor* getKakakuListLayer() const { return m_kakakuListLayer; }
    engine::Node* getLoadingLayer() const { return m_loadingLayer; }
    ScrollViewEx* getKakakuScrollView() const { return m_kakakuScrollView; }
    int getSelectTag() const { return m_selectTag; }

private:
    KakinLayer() = default;

    void buildList();
    void refreshButtons();
    void unlock();

    engine::Node* m_panel = nullptr;
    engine::Menu* m_panelMenu = nullptr;
    ScrollMenu* m_kakakuMenu = nullptr;
    engine::LayerColor* m_kakakuListLayer = nullptr;
    engine::Node* m_loadingLayer = nullptr;
    ScrollViewEx* m_kakakuScrollView = nullptr;
    engine::RefPtr<KakakuValueDM> m_kakakuValueDM;
    int m_selectTag = -1;
};
