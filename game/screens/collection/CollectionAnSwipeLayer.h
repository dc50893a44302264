#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/Layer.h"
#include "engine/ui/PagedScrollLayer.h"

#include "game/data/VoiceDM.h"
#include "game/screens/ScreenBands.h"

#include <string>

namespace engine
{
class Label;
class LayerColor;
class Menu;
class MenuItemSprite;
class MenuItemToggle;
class Scene;
class Sprite;
} // namespace engine

class CollectionAnLayer;
class MenuComponent;

/// The heroine gallery: the six heroine pictures in a circular pager of three pages, the text of a chosen
/// voice line scrolling in a box, a play button for that voice, the voice list popup, a full-screen zoom
/// mode in which the current picture is pinched and panned, and the profile.
///
/// The pages are re-targeted on every page change so the shown picture always has its neighbours on both
/// sides. While the voice list is open the buttons, the footer and paging are locked. The play button is
/// disabled while its voice plays and enabled again when the voice ends, or at once when no voice starts.
/// One gallery is live at a time (`getInstance`). Main thread only.
class CollectionAnSwipeLayer : public engine::Layer,
                               public engine::PagedScrollLayerDelegate,
                               public engine::LiveInstance<CollectionAnSwipeLayer, engine::LiveFrom::MakeLive>
{
public:
    /// A new scene holding a new gallery, which becomes the live one.
    static engine::Scene* createScene();
    static CollectionAnSwipeLayer* create();

    ~CollectionAnSwipeLayer() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual bool getPageLockFlg() const { return m_pageLockFlg; }
    virtual void setPageLockFlg(bool locked) { m_pageLockFlg = locked; }
    virtual bool getBuiltFlg() const { return m_builtFlg; }
    virtual void setBuiltFlg(bool built) { m_builtFlg = built; }
    virtual int getCurrentPage() const { return m_currentPage; }
    virtual void setCurrentPage(int tag) { m_currentPage = tag; }
    virtual int getPictureCnt() const { return m_pictureCnt; }
    virtual void setPictureCnt(int count) { m_pictureCnt = count; }
    virtual const engine::ValueMap& getPageMap() const { return m_pageMap; }
    virtual void setPageMap(const engine::ValueMap& map) { m_pageMap = map; }
    virtual engine::Sprite* getTextBox() const { return m_textBox; }
    virtual void setTextBox(engine::Sprite* box) { m_textBox = box; }
    virtual int getVoiceId() const { return m_voiceId; }
    virtual void setVoiceId(int id) { m_voiceId = id; }
    virtual engine::Label* getVoiceLabel() const { return m_voiceLabel; }
    virtual void setVoiceLabel(engine::Label* label) { m_voiceLabel = label; }
    virtual bool getZoomFlg() const { return m_zoomFlg; }
    virtual void setZoomFlg(bool zoom) { m_zoomFlg = zoom; }
    /// The voice list's scroll position (inner-container y); 1 until the list was first scrolled.
    virtual float getVoiceListOffset() const { return m_voiceListOffset; }
    virtual void setVoiceListOffset(float offset) { m_voiceListOffset = offset; }
    virtual engine::MenuItemSprite* getBackItem() const { return m_backItem; }
    virtual void setBackItem(engine::MenuItemSprite* item) { m_backItem = item; }
    virtual int getAudioId() const { return m_audioId; }
    virtual void setAudioId(int id) { m_audioId = id; }
    virtual engine::Sprite* getTitleSprite() const { return m_titleSprite; }
    virtual void setTitleSprite(engine::Sprite* sprite) { m_titleSprite = sprite; }
    /// Records the current page (tag `page`) and, unless paging is locked, re-targets its neighbours.
    virtual void pageChanged(engine::PagedScrollLayer* pager, int page);

    void scrollLayerScrollingStarted(engine::PagedScrollLayer* sender) override;
    void scrollLayerScrolledToPageNumber(engine::PagedScrollLayer* sender, int pageTag) override;

    engine::PagedScrollLayer* getPager() const { return m_pager; }
    engine::LayerColor* getDimLayer() const { return m_dimLayer; }
    engine::MenuItemToggle* getPlayToggle() const { return m_playToggle; }
    engine::Menu* getControlMenu() const { return m_controlMenu; }
    engine::MenuItemSprite* getVoiceItem() const { return m_voiceItem; }
    engine::MenuItemSprite* getZoomItem() const { return m_zoomItem; }
    engine::MenuItemSprite* getProfileItem() const { return m_profileItem; }
    /// The gallery's bands, its title and back button as the top row; measured on its first entry.
    const ScreenBands& getBands() const { return m_bands; }
    /// The page whose tag is `tag`, or null.
    CollectionAnLayer* pageWithTag(int tag) const;
    /// The page shown now.
    CollectionAnLayer* currentPageLayer() const { return pageWithTag(m_currentPage); }

    /// Shows and plays voice `voiceId` and closes the voice list.
    void setupVoice(int voiceId);
    void closeVoiceList();
    void prevPage();
    void nextPage();

    void playTapped(engine::Ref* sender);
    void voiceTapped(engine::Ref* sender);
    void zoomTapped(engine::Ref* sender);
    void profileTapped(engine::Ref* sender);
    void backTapped(engine::Ref* sender);

private:
    CollectionAnSwipeLayer() = default;

    void setup();
    void buildButtons(float textBoxY);
    void buildPages();
    /// The voice's text into the label, scrolling from the start of the box.
    void showVoiceText();
    void setPopupLocked(bool locked);

    bool m_pageLockFlg = false;
    engine::PagedScrollLayer* m_pager = nullptr;
    engine::LayerColor* m_dimLayer = nullptr;
    engine::MenuItemToggle* m_playToggle = nullptr;
    engine::RefPtr<VoiceDM> m_voiceDM;
    engine::Menu* m_controlMenu = nullptr;
    bool m_builtFlg = false;
    int m_currentPage = 1;
    int m_pictureCnt = 6;
    engine::ValueMap m_pageMap;
    engine::Sprite* m_textBox = nullptr;
    int m_voiceId = -1;
    engine::Label* m_voiceLabel = nullptr;
    bool m_zoomFlg = false;
    float m_voiceListOffset = 1.0f;
    engine::MenuItemSprite* m_backItem = nullptr;
    int m_audioId = -1;
    engine::Sprite* m_titleSprite = nullptr;

    MenuComponent* m_footer = nullptr;
    ScreenBands m_bands;
    engine::MenuItemSprite* m_voiceItem = nullptr;
    engine::MenuItemSprite* m_zoomItem = nullptr;
    engine::MenuItemSprite* m_profileItem = nullptr;
    bool m_leaving = false;
    bool m_profileOpening = false;
};
