#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/Layer.h"

#include "game/data/MissionDM.h"
#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidLastInfoDM.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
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

/// The read-only mission list popup of the current chapter: every mission with its target, progress and done
/// mark, and a back button that hands the closing to the story player or the heroine screen, whichever
/// opened it. Shows the state of the moment it was built. Main thread only.
class MissionLayer : public engine::Layer, public engine::LiveInstance<MissionLayer, engine::LiveFrom::MakeLive>
{
public:
    /// Autoreleased and fully built; null when it cannot initialise. Its panel keeps above the window's foot
    /// until `setHostBands`.
    static MissionLayer* create();

    ~MissionLayer() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    engine::Sprite* getPopupBg() const { return m_popupBg; }
    ScrollViewEx* getScrollView() const { return m_scrollView; }
    /// The menu of list lines, in list order.
    ScrollMenu* getScrollMenu() const { return m_scrollMenu; }
    engine::MenuItemSprite* getBackItem() const { return m_backItem; }
    /// Sized to the list as counted from the chapter's row.
    engine::LayerColor* getListLayer() const { return m_listLayer; }

    /// The bands of the screen it opens over: its panel keeps above their banner strip.
    void setHostBands(const ScreenBands& host);
    /// Tells the opener to close the popup.
    void backTapped(engine::Ref* sender);

private:
    MissionLayer() = default;

    /// The panel's most scale, where the room holds it.
    static constexpr float kMostScale = 0.9f;

    void setup();
    void setupMissionList();
    void placePanel();

    ScreenBands m_hostBands;
    engine::Menu* m_menu = nullptr;
    ScrollMenu* m_scrollMenu = nullptr;
    ScrollViewEx* m_scrollView = nullptr;
    engine::Sprite* m_popupBg = nullptr;
    engine::LayerColor* m_listLayer = nullptr;
    engine::MenuItemSprite* m_backItem = nullptr;
    engine::RefPtr<ZukanDM> m_zukan;
    engine::RefPtr<VoiceZukanDM> m_voiceZukan;
    engine::RefPtr<MissionDM> m_missions;
    engine::RefPtr<TrevanidLastInfoDM> m_finals;
    engine::RefPtr<TrevanidDM> m_kinds;
};
