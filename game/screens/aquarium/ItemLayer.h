#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/Layer.h"
#include "engine/ui/extension/TableView.h"
#include "engine/ui/extension/TableViewDataSource.h"
#include "engine/ui/extension/TableViewDelegate.h"

#include "game/screens/ScreenBands.h"

namespace engine
{
class Label;
class LayerColor;
class Menu;
class MenuItemSprite;
class Sprite;
} // namespace engine

class ItemStockInfoDM;
class SaveStep;
class ScrollBarView;

/// The item panel that slides up over the aquarium: one horizontal row of item cells (the item table's
/// rows with a "shop_id", in order) with their stock, the tapped item's description, and a use button
/// that puts an egg into the tank (ids below 200) or speeds up growth (200 and above). Cell 0 is the free
/// item: "∞", usable at any stock. The stock is saved at each use. One panel at a time (`getInstance`).
/// The aquarium owns the panel's container (tag 900) and closes it. Main thread only.
class ItemLayer : public engine::Layer,
                  public engine::extension::TableViewDataSource,
                  public engine::extension::TableViewDelegate,
                  public engine::LiveInstance<ItemLayer>
{
public:
    static constexpr int kPopupTag = 900;
    static constexpr int kBackgroundTag = 100;
    static constexpr int kNameTag = 101;
    static constexpr int kCountTag = 102;
    static constexpr int kHandTag = 103;
    static constexpr int kRingTag = 104;
    static constexpr int kQuestionTag = 200;
    static constexpr int kIconTag = 201;
    /// The scale of the tank's panels over the footer (this one and the mixing panel) on a tablet, whose design
    /// window is the shortest: at full size they would leave too little room above them.
    static constexpr float kTabletScale = 0.8f;

    static ItemLayer* create();

    ~ItemLayer() override;

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onEnterTransitionDidFinish() override;

    /// The bands of the screen it opens over: the description strip keeps under their top row, smaller where the
    /// room above the panel is short.
    void setHostBands(const ScreenBands& bands);
    /// The tutorial bubble over the screen (kept referenced; null: none). While it shows, the description strip
    /// does not: the bubble's line says what to pick.
    void setTutorialBubble(engine::Sprite* bubble);

    virtual engine::Sprite* getItemArea() const { return m_itemArea; }
    virtual void setItemArea(engine::Sprite* sprite) { m_itemArea = sprite; }

    engine::Size cellSizeForTable(engine::extension::TableView* table) override;
    engine::extension::TableViewCell* tableCellAtIndex(engine::extension::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::extension::TableView* table) override;
    void scrollViewDidScroll(engine::extension::ScrollView* view) override;
    void scrollViewDidZoom(engine::extension::ScrollView* view) override;
    void tableCellTouched(engine::extension::TableView* table, engine::extension::TableViewCell* cell) override;
    void tableCellHighlight(engine::extension::TableView* table, engine::extension::TableViewCell* cell) override;
    void tableCellUnhighlight(engine::extension::TableView* table, engine::extension::TableViewCell* cell) override;

    virtual bool getTutorialLock() const { return m_tutorialLock; }
    virtual void setTutorialLock(bool lock) { m_tutorialLock = lock; }
    virtual int getSelectedIndex() const { return m_selectedIndex; }
    virtual void setSelectedIndex(int index) { m_selectedIndex = index; }
    virtual engine::Sprite* getHand() const { return m_hand; }
    virtual void setHand(engine::Sprite* hand) { m_hand = hand; }

    void useTapped();
    void cancelTapped(engine::Ref* sender);
    /// The message popup over the panel closed.
    void popupClosed();

    /// The count of item `itemId` held ("ItemID_%d"), 0 when missing.
    int getItemStock(int itemId) const;
    /// Stores the count in memory and adds the stock record to `step`, which writes it.
    void setItemStock(int itemId, int count, SaveStep& step);
    /// The item ids of the cells, in order.
    const std::vector<int>& getItemIds() const { return m_itemIds; }

    engine::extension::TableView* getTable() const { return m_table; }
    ScrollBarView* getScrollBar() const { return m_scrollBar; }
    engine::MenuItemSprite* getUseButton() const { return m_useButton; }
    engine::MenuItemSprite* getCancelButton() const { return m_cancelButton; }
    engine::Sprite* getDescriptionPanel() const { return m_descriptionPanel; }
    engine::Label* getDescriptionLabel() const { return m_descriptionLabel; }
    engine::LayerColor* getDimLayer() const { return m_dimLayer; }

protected:
    ItemLayer();

private:
    void setup();
    void loadItemIds();
    /// Places the description strip between the panel and `roof`.
    void fitDescription(float roof);
    int itemIdAt(ssize_t idx) const;
    engine::ValueMap itemRow(int itemId) const;
    engine::extension::TableViewCell* makeCell();
    void bobHand(engine::Node* hand);
    void setUseEnabled(bool enabled);
    void closeLater();
    void showOutOfStock(int itemId);

    engine::Sprite* m_itemArea = nullptr;
    engine::LayerColor* m_dimLayer = nullptr;
    ScrollBarView* m_scrollBar = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::RefPtr<ItemStockInfoDM> m_itemStock;
    engine::extension::TableView* m_table = nullptr;
    engine::MenuItemSprite* m_useButton = nullptr;
    engine::MenuItemSprite* m_cancelButton = nullptr;
    engine::Label* m_descriptionLabel = nullptr;
    engine::Sprite* m_descriptionPanel = nullptr;
    /// The strip's scale where the room above the panel is short.
    float m_descriptionScale = 1.0f;
    engine::Sprite* m_descriptionIcon = nullptr;
    engine::RefPtr<engine::Sprite> m_tutorialBubble;
    bool m_tutorialLock = false;
    int m_selectedIndex = -1;
    engine::Sprite* m_hand = nullptr;
    std::vector<int> m_itemIds;
};
