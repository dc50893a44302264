#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"

#include "game/screens/Girl.h"

namespace engine
{
class LayerColor;
class MenuItemSprite;
class Scene;
} // namespace engine

/// The celebration when a chapter's missions are cleared: fanfare and the heroine's voice, a hop, and an OK
/// button (after 3 s, or at once on a touch) that leads into the chapter's closing story part. Saves nothing.
/// Main thread only.
class MissionClearLayer : public engine::Layer
{
public:
    static engine::Scene* createScene();
    /// Autoreleased; null when it cannot initialise.
    static MissionClearLayer* create();

    ~MissionClearLayer() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual Girl* getGirl() const { return m_girl.get(); }
    virtual void setGirl(Girl* girl) { m_girl.reset(girl); }
    virtual bool getWaitingFlg() const { return m_waitingFlg; }
    virtual void setWaitingFlg(bool waiting) { m_waitingFlg = waiting; }

    engine::MenuItemSprite* getOkItem() const { return m_okItem; }
    engine::LayerColor* getGirlLayer() const { return m_girlLayer; }

private:
    MissionClearLayer() = default;

    void setup();
    /// Shows the OK button with its pop; a button already shown is left alone.
    void revealOk();
    void okTapped(engine::Ref* sender);

    engine::RefPtr<Girl> m_girl;
    engine::LayerColor* m_girlLayer = nullptr;
    engine::MenuItemSprite* m_okItem = nullptr;
    bool m_waitingFlg = true;
    bool m_leaving = false;
};
