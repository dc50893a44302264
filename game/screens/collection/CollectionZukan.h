#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/Layer.h"

#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidLastInfoDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/ScreenBands.h"

namespace engine
{
class LayerColor;
class Menu;
class MenuItemSprite;
class Scene;
class Sprite;
} // namespace engine

class ScrollMenu;
class ScrollViewEx;

/// The creature encyclopedia: a scrolling grid of every creature, four to a row, rarest first and then by
/// id. A caught creature shows its picture and opens the creature pages, pushed above this screen; one not
/// yet caught shows "？" and opens nothing. Creatures caught since last looked at carry a "new" mark
/// (child tag 100 of the cell tagged with the creature id).
///
/// The record is the game's one shared encyclopedia object: flags cleared here are seen by the aquarium
/// and reach the disk with the next save-all or when this screen goes. The grid is built on the first
/// entry only; coming back from the pages restores its scroll position. One grid is live at a time
/// (`getInstance`). Main thread only.
class CollectionZukan : public engine::Layer, public engine::LiveInstance<CollectionZukan, engine::LiveFrom::MakeLive>
{
public:
    static constexpr int kNewMarkTag = 100;

    /// A new scene holding a new grid, which becomes the live one.
    static engine::Scene* createScene();
    static CollectionZukan* create();

    ~CollectionZukan() override;

    void onEnter() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual engine::Sprite* getTitleSprite() const { return m_titleSprite; }
    virtual void setTitleSprite(engine::Sprite* sprite) { m_titleSprite = sprite; }
    virtual bool getSetupFlg() const { return m_setupFlg; }
    virtual void setSetupFlg(bool built) { m_setupFlg = built; }
    virtual int getSelectZukanID() const { return m_selectZukanID; }
    virtual void setSelectZukanID(int id) { m_selectZukanID = id; }
    virtual int getUnusedIndex() const { return m_unusedIndex; }
    virtual void setUnusedIndex(int value) { m_unusedIndex = value; }
    virtual ZukanDM* getZukanDM() const { return m_zukanDM.get(); }
    virtual void setZukanDM(ZukanDM* record) { m_zukanDM.reset(record); }
    virtual int getUnusedCount() const { return m_unusedCount; }
    virtual void setUnusedCount(int value) { m_unusedCount = value; }
    /// The inner container's y, remembered when the creature pages open.
    virtual float getScrollPosY() const { return m_scrollPosY; }
    virtual void setScrollPosY(float y) { m_scrollPosY = y; }
    /// Ids of the caught creatures in grid order (a copy).
    virtual engine::ValueVector getZukanIDList() const { return m_zukanIDList; }
    virtual void setZukanIDList(const engine::ValueVector& ids) { m_zukanIDList = ids; }

    /// Builds (or rebuilds) the grid from the record.
    void setStage();
    /// Whether creature `id` was ever caught; false without a record.
    bool hasZukanID(int id) const;
    /// The new flag of `id`: false when missing, empty, "0" or "false".
    bool getZukanFlg(int id) const;
    /// Stores `value` as the new flag of `id`, in memory.
    void setZukanFlg(int id, int value);
    void hideNewMark(int id);

    void zukanTapped(engine::Ref* sender);
    void backTapped(engine::Ref* sender);
    void scrollViewEvent(engine::Ref* sender, int type);

    ScrollMenu* getScrollMenu() const { return m_scrollMenu; }
    ScrollViewEx* getScrollView() const { return m_scrollView; }
    engine::LayerColor* getListLayer() const { return m_listLayer; }
    engine::MenuItemSprite* getBackItem() const { return m_backItem; }
    /// The grid's bands, its title and back button as the top row; measured on its first entry.
    const ScreenBands& getBands() const { return m_bands; }
    TrevanidLastInfoDM* getTrevanidLastInfoDM() const { return m_trevanidLastInfoDM.get(); }
    TrevanidDM* getTrevanidDM() const { return m_trevanidDM.get(); }

private:
    CollectionZukan() = default;

    void setup();
    engine::MenuItemSprite* makeCell(int id, int rarity);

    engine::Menu* m_menu = nullptr;
    ScreenBands m_bands;
    ScrollMenu* m_scrollMenu = nullptr;
    ScrollViewEx* m_scrollView = nullptr;
    engine::LayerColor* m_listLayer = nullptr;
    engine::MenuItemSprite* m_backItem = nullptr;
    engine::Sprite* m_titleSprite = nullptr;
    bool m_setupFlg = false;
    int m_selectZukanID = -1;
    int m_unusedIndex = -1;
    engine::RefPtr<ZukanDM> m_zukanDM;
    int m_unusedCount = 0;
    float m_scrollPosY = 0.0f;
    engine::ValueVector m_zukanIDList;
    engine::RefPtr<TrevanidLastInfoDM> m_trevanidLastInfoDM;
    engine::RefPtr<TrevanidDM> m_trevanidDM;
    bool m_leaving = false;
    bool m_opening = false;
};
