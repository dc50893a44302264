#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/Layer.h"

#include "game/screens/ScreenBands.h"
#include "game/screens/aquarium/AquariumLevelupLayer.h"
#include "game/screens/purchase/InAppManagerDelegate.h"
#include "game/screens/shop/GoldCount.h"

#include <string>
#include <utility>
#include <vector>

namespace engine
{
class Label;
class LayerColor;
class Menu;
class MenuItem;
class MenuItemSprite;
class Ref;
class Scene;
class Sprite;
} // namespace engine

class AquariumDM;
class AquariumInfoDM;
class KakakuValueDM;
class SaveStep;
class ScrollMenu;
class ScrollViewEx;

/// The shop: items and the three extra aquariums for gold, gold packs through
/// the store, and the gold header that counts toward each new total.
///
/// Paid gold is credited by the purchase component before the shop hears of
/// it; the shop only shows `GameSettings::getMoney`. It is the purchase
/// delegate from its first entry to its destruction, so a purchase a kill or
/// an early exit left unfinished reaches it on the next visit. A buy with gold
/// saves the bought record, then the game record. Main thread only; one live
/// instance (`getInstance`).
class ShopScene : public engine::Layer,
                  public InAppManagerDelegate,
                  public AquariumLevelupLayer::Shop,
                  public engine::LiveInstance<ShopScene, engine::LiveFrom::MakeLive>
{
public:
    static constexpr int kMaxMoney = 999999;
    static constexpr int kMaxStock = 99;
    static constexpr int kPopupTag = 900;
    // The confirmation panel's children.
    static constexpr int kNameTag = 100;
    static constexpr int kDescriptionTag = 101;
    static constexpr int kIconTag = 102;
    static constexpr int kStockTag = 200;
    static constexpr int kTextTag = 201;
    static constexpr int kItemMenuTag = 400;
    static constexpr int kAquariumMenuTag = 401;

    static engine::Scene* createScene();
    static ShopScene* create();

    ~ShopScene() override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event) override;

    virtual engine::Label* getMoneyLabel() const { return m_moneyLabel; }
    virtual void setMoneyLabel(engine::Label* label) { m_moneyLabel = label; }
    virtual int getMoney() const { return m_money; }
    virtual void setMoney(int money) { m_money = money; }

    // The purchase delegate.
    void purchased(const std::string& productId) override;
    void canceled() override;
    void loadDone() override;
    void priceListLoaded(const std::string& text) override;

    int getSelectId() override { return m_selectId; }
    virtual void setSelectId(int id) { m_selectId = id; }
    virtual engine::Sprite* getTitle() const { return m_title; }
    virtual void setTitle(engine::Sprite* title) { m_title = title; }
    virtual bool getSetupFlg() const { return m_setupFlg; }
    virtual void setSetupFlg(bool built) { m_setupFlg = built; }

    /// Adds gold (capped) in memory and counts the label up to it.
    void addMoney(int amount);
    /// Spends gold in memory and counts the label down to it.
    void useMoney(int price);
    /// Counts the label up to `GameSettings::getMoney` (paid gold is already there).
    void showSavedMoney();
    void getYoyakuBonus();
    void popupClosed() override;

    void itemTabTapped(engine::Ref* sender);
    void aquariumTabTapped(engine::Ref* sender);
    void goldTabTapped(engine::Ref* sender);
    void listItemTapped(engine::Ref* sender);
    void showConfirm();
    void buyTapped(engine::Ref* sender);
    void closeConfirm();
    void onLoadKakaku(float dt);
    void goldBuyTapped(engine::Ref* sender);

    void countUpMoney(float dt);
    void countDownMoney(float dt);

    bool isAquariumBought(int aquarium) const;
    /// Marks the aquarium bought in memory; `purchase` writes it.
    void setAquariumBought(int aquarium, SaveStep& purchase);
    static int getItemStock(int shopId);
    /// One more of the item (at most 99) in a fresh copy of the stock record; `purchase` writes it.
    static void addItemStock(int shopId, SaveStep& purchase);

    /// A store price text as the game's face can draw it.
    static std::string displayPrice(const std::string& storeText);
    /// "1,234G".
    static std::string goldText(int gold);
    /// A table price as gold: false unless a whole number 0-999999 (a missing
    /// price is 0).
    static bool readPrice(const engine::ValueMap& row, int& price);
    /// The price list as text: records split at "@", fields at "$" (text,
    /// price read in the C locale). Bad records are skipped and logged.
    static std::vector<std::pair<std::string, float>> parsePriceList(const std::string& text);
    /// Today in the local time zone as YYYYMMDD, from the engine's clock.
    static int today();

    /// The shop's bands: its top rows (the title, the gold header and the tabs) and the footer's, measured on the
    /// first entry, when the lists and the panel are placed between them.
    const ScreenBands& getBands() const { return m_bands; }
    engine::Menu* getTabMenu() const { return m_tabMenu; }
    ScrollMenu* getAquariumMenu() const { return m_aquariumMenu; }
    ScrollMenu* getItemMenu() const { return m_itemMenu; }
    ScrollMenu* getGoldMenu() const { return m_goldMenu; }
    engine::LayerColor* getLoadingLayer() const { return m_loadingLayer; }
    engine::LayerColor* getPopupBgLayer() const { return m_popupBgLayer; }
    engine::LayerColor* getConfirmLayer() const { return m_confirmLayer; }
    engine::Sprite* getConfirmPanel() const { return m_confirmPanel; }
    engine::LayerColor* getGoldListLayer() const { return m_goldListLayer; }
    ScrollViewEx* getAquariumScrollView() const { return m_aquariumScrollView; }
    ScrollViewEx* getItemScrollView() const { return m_itemScrollView; }
    ScrollViewEx* getGoldScrollView() const { return m_goldScrollView; }
    /// The item buy button and the aquarium buy button of the panel.
    engine::MenuItemSprite* getItemBuyButton() const;
    engine::MenuItemSprite* getAquariumBuyButton() const;

private:
    ShopScene() = default;

    void setup();
    engine::MenuItemSprite* listRow(const engine::ValueMap& row, const std::string& icon, int tag);
    void buildAquariumList(float rowHeight);
    void buildItemList(float rowHeight);
    void buildScrollViews();
    void buildConfirmPanel();
    /// The panel's layer at its resting height (lowered on a tablet, between the tabs and the footer's bar).
    void placeConfirmLayer();
    void preselect();
    ScrollViewEx* makeScrollView(ScrollMenu* menu, engine::LayerColor* list, float rowHeight);
    /// Makes `list` `grow` points taller and raises what it and `menu` hold by `rise`.
    static void moveContent(ScrollMenu* menu, engine::LayerColor* list, float grow, float rise);
    void selectTab(engine::Ref* sender);
    /// The panel's question for buying `name` at `price`, asked also over a greyed button.
    std::string confirmText(int price, const std::string& name) const;
    void buyAquarium(engine::MenuItemSprite* sender);
    void buyItem(engine::MenuItemSprite* sender);
    void buildGoldList();
    /// Greys the packs whose gold would pass the cap.
    void refreshGoldButtons();
    /// Locks or unlocks the footer, the tabs and the lists while the store is asked.
    void setLocked(bool locked);
    void setFooterEnabled(bool enabled);
    void showMoneyLabel(int gold);
    void finishCount();

    engine::Label* m_moneyLabel = nullptr;
    int m_money = 0;
    ScrollMenu* m_aquariumMenu = nullptr;
    ScrollMenu* m_itemMenu = nullptr;
    ScrollMenu* m_goldMenu = nullptr;
    engine::Menu* m_tabMenu = nullptr;
    engine::LayerColor* m_popupBgLayer = nullptr;
    engine::LayerColor* m_loadingLayer = nullptr;
    engine::LayerColor* m_aquariumListLayer = nullptr;
    engine::LayerColor* m_itemListLayer = nullptr;
    engine::LayerColor* m_goldListLayer = nullptr;
    engine::RefPtr<AquariumInfoDM> m_aquariumInfoDM;
    engine::RefPtr<AquariumDM> m_aquariumDM;
    engine::LayerColor* m_confirmLayer = nullptr;
    engine::Sprite* m_confirmPanel = nullptr;
    int m_selectId = -1;
    engine::RefPtr<KakakuValueDM> m_kakakuValueDM;
    engine::Sprite* m_title = nullptr;
    engine::Sprite* m_goldHeader = nullptr;
    ScreenBands m_bands;
    bool m_setupFlg = false;
    ScrollViewEx* m_aquariumScrollView = nullptr;
    ScrollViewEx* m_itemScrollView = nullptr;
    ScrollViewEx* m_goldScrollView = nullptr;
    GoldCount m_countUp;
    GoldCount m_countDown;
    /// A gold pack bought from the list is under way (the screen is locked).
    bool m_buyingGold = false;
};
