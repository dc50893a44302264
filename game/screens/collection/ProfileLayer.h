#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/Layer.h"

namespace engine
{
class MenuItemSprite;
class Scene;
} // namespace engine

/// The heroine's profile, pushed above the heroine gallery and popped by its close button. A tap anywhere
/// plays her profile voice; taps are taken again one second after each start, whether or not the voice
/// has ended. The screen saves nothing itself. Main thread only.
class ProfileLayer : public engine::Layer, public engine::LiveInstance<ProfileLayer, engine::LiveFrom::MakeLive>
{
public:
    /// A new scene holding a new profile.
    static engine::Scene* createScene();
    static ProfileLayer* create();

    ~ProfileLayer() override;

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    virtual bool getVoiceReadyFlg() const { return m_voiceReadyFlg; }
    virtual void setVoiceReadyFlg(bool ready) { m_voiceReadyFlg = ready; }

    engine::MenuItemSprite* getCloseItem() const { return m_closeItem; }

    void voicePlayTapped();
    void closeTapped(engine::Ref* sender);

private:
    ProfileLayer() = default;

    void setup();

    bool m_voiceReadyFlg = true;
    engine::MenuItemSprite* m_closeItem = nullptr;
    bool m_leaving = false;
};
