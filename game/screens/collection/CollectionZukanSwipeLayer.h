#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/Layer.h"
#include "engine/ui/PagedScrollLayer.h"

#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidLastInfoDM.h"
#include "game/screens/ScreenBands.h"

namespace engine
{
class Label;
class Menu;
class MenuItemSprite;
class Scene;
class Sprite;
} // namespace engine

class CollectionZukanLayer;
class MenuComponent;

/// The creature pages: the big picture of one caught creature at a time, with its name, description and
/// rarity in a panel above the footer. Arrows or a swipe turn to the previous or next caught creature in
/// grid order, wrapping around. Pushed above the encyclopedia grid (`CollectionZukan`), whose selected id
/// and caught list it reads; back pops it.
///
/// Three pages in a circular pager are enough: whenever one becomes current its neighbours get the
/// previous and next creatures. Every creature that becomes current loses its new flag in the grid's
/// record and its mark in the grid. During a tutorial the first page change locks paging. Table rows
/// lacking a text give an empty text, a missing rarity frame keeps the previous badge; each creature's
/// data error is logged once. One screen is live at a time (`getInstance`). Main thread only.
class CollectionZukanSwipeLayer : public engine::Layer,
                                  public engine::PagedScrollLayerDelegate,
                                  public engine::LiveInstance<CollectionZukanSwipeLayer, engine::LiveFrom::MakeLive>
{
public:
    /// A new scene holding a new screen, which becomes the live one.
    static engine::Scene* createScene();
    static CollectionZukanSwipeLayer* create();

    ~CollectionZukanSwipeLayer() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual bool getUnusedFlg() const { return m_unusedFlg; }
    virtual void setUnusedFlg(bool value) { m_unusedFlg = value; }
    virtual bool getSetupFlg() const { return m_setupFlg; }
    virtual void setSetupFlg(bool built) { m_setupFlg = built; }
    virtual int getPageTag() const { return m_pageTag; }
    virtual void setPageTag(int tag) { m_pageTag = tag; }
    virtual int getZukanCnt() const { return m_zukanCnt; }
    virtual void setZukanCnt(int count) { m_zukanCnt = count; }
    virtual const engine::ValueMap& getUnusedMap() const { return m_unusedMap; }
    virtual void setUnusedMap(const engine::ValueMap& map) { m_unusedMap = map; }
    virtual engine::Sprite* getDescriptionBg() const { return m_descriptionBg; }
    virtual void setDescriptionBg(engine::Sprite* panel) { m_descriptionBg = panel; }
    virtual int getZukanID() const { return m_zukanID; }
    virtual void setZukanID(int id) { m_zukanID = id; }
    virtual int getZukanIndex() const { return m_zukanIndex; }
    virtual void setZukanIndex(int index) { m_zukanIndex = index; }
    virtual engine::Label* getNameLabel() const { return m_nameLabel; }
    virtual void setNameLabel(engine::Label* label) { m_nameLabel = label; }
    virtual engine::Label* getDescriptionLabel() const { return m_descriptionLabel; }
    virtual void setDescriptionLabel(engine::Label* label) { m_descriptionLabel = label; }
    virtual engine::Sprite* getRareSprite() const { return m_rareSprite; }
    virtual void setRareSprite(engine::Sprite* badge) { m_rareSprite = badge; }
    /// The page tagged `tag` became current (a move ended).
    virtual void pageChanged(engine::PagedScrollLayer* pager, int tag);

    void scrollLayerScrollingStarted(engine::PagedScrollLayer* sender) override;
    void scrollLayerScrolledToPageNumber(engine::PagedScrollLayer* sender, int pageTag) override;

    engine::PagedScrollLayer* getPager() const { return m_pager; }
    engine::MenuItemSprite* getBackItem() const { return m_backItem; }
    /// The screen's bands, its title and back button as the top row; measured on its first entry.
    const ScreenBands& getBands() const { return m_bands; }
    /// The page tagged `tag`, or null.
    CollectionZukanLayer* pageWithTag(int tag) const;

    void prevPage();
    void nextPage();
    void backTapped(engine::Ref* sender);

private:
    CollectionZukanSwipeLayer() = default;

    void setup();
    /// Entry `index` of the caught list, wrapping around; the opened creature when the list is empty.
    int caughtAt(int index) const;
    int indexOf(int id) const;
    /// The name and description of creature `id` into the labels.
    void showTexts(int id);
    /// The badge of creature `id`'s rarity; kept as it is when the frame is missing.
    void showRarity(int id);

    engine::PagedScrollLayer* m_pager = nullptr;
    engine::RefPtr<TrevanidLastInfoDM> m_trevanidLastInfoDM;
    engine::RefPtr<TrevanidDM> m_trevanidDM;
    engine::Menu* m_menu = nullptr;
    bool m_unusedFlg = false;
    bool m_setupFlg = false;
    int m_pageTag = 1;
    int m_zukanCnt = 0;
    engine::ValueMap m_unusedMap;
    engine::Sprite* m_descriptionBg = nullptr;
    int m_zukanID = 0;
    int m_zukanIndex = 0;
    engine::Label* m_nameLabel = nullptr;
    engine::Label* m_descriptionLabel = nullptr;
    engine::Sprite* m_rareSprite = nullptr;

    engine::ValueVector m_zukanIDList;
    MenuComponent* m_footer = nullptr;
    ScreenBands m_bands;
    engine::MenuItemSprite* m_backItem = nullptr;
    bool m_leaving = false;
};
