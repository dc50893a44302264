#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/Layer.h"

#include "game/data/VoiceDM.h"
#include "game/data/VoiceZukanDM.h"
#include "game/screens/ScreenBands.h"

namespace engine
{
class LayerColor;
class Menu;
class MenuItemSprite;
class Sprite;
} // namespace engine

class ScrollMenu;
class ScrollViewEx;

/// The heroine's voice lines as a popup list over the gallery: one row per voice id, unlocked rows with
/// their text, a speaker icon and a "new" mark until first heard here, locked rows with a padlock and
/// question marks that do nothing.
///
/// A tapped row hands its voice to the gallery, which plays it and closes the list. The first play of a
/// voice marks it heard in the shared voice record, written to disk right after the tap. The scroll
/// position is kept in the gallery so the next list opens where this one was. Main thread only.
class CollectionVoice : public engine::Layer
{
public:
    /// Tag of a row's "new" mark.
    static constexpr int kNewMarkTag = 100;

    /// Autoreleased; null when init fails.
    static CollectionVoice* create();

    ~CollectionVoice() override;

    void onEnter() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual bool getSetupFlg() const { return m_setupFlg; }
    virtual void setSetupFlg(bool built) { m_setupFlg = built; }
    virtual int getSelectVoiceID() const { return m_selectVoiceID; }
    virtual void setSelectVoiceID(int id) { m_selectVoiceID = id; }
    virtual int getUnusedIndex() const { return m_unusedIndex; }
    virtual void setUnusedIndex(int value) { m_unusedIndex = value; }
    virtual VoiceDM* getVoiceDM() const { return m_voiceDM.get(); }
    virtual void setVoiceDM(VoiceDM* table) { m_voiceDM.reset(table); }
    virtual VoiceZukanDM* getVoiceZukanDM() const { return m_voiceZukanDM.get(); }
    virtual void setVoiceZukanDM(VoiceZukanDM* record) { m_voiceZukanDM.reset(record); }
    virtual int getUnusedCount() const { return m_unusedCount; }
    virtual void setUnusedCount(int value) { m_unusedCount = value; }
    /// The list's inner-container y, kept for a later entry of this same list.
    virtual float getScrollPosY() const { return m_scrollPosY; }
    virtual void setScrollPosY(float y) { m_scrollPosY = y; }
    virtual const engine::ValueVector& getValueList() const { return m_valueList; }
    virtual void setValueList(const engine::ValueVector& list) { m_valueList = list; }

    engine::Sprite* getPanel() const { return m_panel; }
    engine::MenuItemSprite* getBackItem() const { return m_backItem; }
    ScrollMenu* getScrollMenu() const { return m_scrollMenu; }
    ScrollViewEx* getScrollView() const { return m_scrollView; }
    engine::LayerColor* getListLayer() const { return m_listLayer; }

    void setup();
    /// The bands of the screen the list stands over, handed once before it is shown: where the window is too short
    /// for the panel, it hangs below the host's top row and shrinks until its foot clears the banner. A list never
    /// handed them keeps the panel where it was placed.
    void setHostBands(const ScreenBands& host);
    /// Builds the rows (again, when built before).
    void setStage();
    bool hasVoiceZukanID(int id) const;
    /// The voice's value in the record as an integer; 0 when missing.
    int getVoiceZukanValue(int id) const;
    /// Records voice `id` as heard; the record reaches the disk right after the current touch.
    void setVoiceListened(int id);

    void voiceTapped(engine::Ref* sender);
    void backTapped(engine::Ref* sender);
    void scrollViewEvent(engine::Ref* sender, int eventType);

private:
    CollectionVoice() = default;

    engine::Sprite* m_panel = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::MenuItemSprite* m_backItem = nullptr;
    ScrollMenu* m_scrollMenu = nullptr;
    ScrollViewEx* m_scrollView = nullptr;
    engine::LayerColor* m_listLayer = nullptr;
    bool m_setupFlg = false;
    int m_selectVoiceID = -1;
    int m_unusedIndex = -1;
    engine::RefPtr<VoiceDM> m_voiceDM;
    engine::RefPtr<VoiceZukanDM> m_voiceZukanDM;
    int m_unusedCount = 0;
    float m_scrollPosY = 0.0f;
    engine::ValueVector m_valueList;
};
