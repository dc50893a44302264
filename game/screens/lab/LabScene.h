#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/Layer.h"

#include "game/screens/ScreenBands.h"
#include "game/screens/Serifu.h"

namespace engine
{
class Label;
class LayerColor;
class Menu;
class Scene;
class Sprite;
} // namespace engine

class AquariumDM;
class AquariumInfoDM;
class TutorialDM;

/// The raising hub: the lab background, the raising points, the level-up
/// button and four aquarium cards with their growth countdowns. During the
/// first tutorial it shows three lines in a speech bubble and points a hand at
/// the first card. Main thread only; one live instance at a time.
class LabScene : public engine::Layer, public engine::LiveInstance<LabScene, engine::LiveFrom::MakeLive>
{
public:
    static LabScene* create();
    /// A new scene holding a new hub, which becomes the live instance.
    static engine::Scene* createScene();

    ~LabScene() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    /// The per-frame growth countdowns.
    void update(float dt) override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event) override;

    virtual engine::Label* getShiikuPointLabel() const { return m_pointsLabel; }
    virtual void setShiikuPointLabel(engine::Label* label) { m_pointsLabel = label; }
    virtual engine::LayerColor* getAquariumLayer() const { return m_aquariumLayer; }
    virtual void setAquariumLayer(engine::LayerColor* layer) { m_aquariumLayer = layer; }
    virtual bool getTouchEnableFlg() const { return m_touchEnabled; }
    virtual void setTouchEnableFlg(bool flag) { m_touchEnabled = flag; }
    virtual engine::ValueMap getTrevanidSaveMap() const { return m_mirror; }
    virtual void setTrevanidSaveMap(const engine::ValueMap& map);
    virtual engine::ValueMap getAquariumPosMap() const { return m_positions; }
    virtual void setAquariumPosMap(const engine::ValueMap& map);
    virtual Serifu* getSerifu() const { return m_serifu.get(); }
    virtual void setSerifu(Serifu* serifu) { m_serifu.reset(serifu); }
    virtual engine::Sprite* getSerifuBg() const { return m_serifuBg; }
    virtual void setSerifuBg(engine::Sprite* sprite) { m_serifuBg = sprite; }
    virtual engine::Sprite* getTitleSprite() const { return m_title; }
    virtual void setTitleSprite(engine::Sprite* sprite) { m_title = sprite; }

    /// Card 0 is always open; card i is open once "AquariumID_<i>" is recorded.
    bool isAquariumOpen(int i) const;
    /// A popup over the hub (tag 900) is done: drops it and lets the hub take taps again.
    void popupClosed();
    void levelupTapped();

    /// The lab's bands: its top row (the title, the points plate and the level-up button) and the footer's,
    /// measured on entry; what is opened over the lab is handed these.
    const ScreenBands& getBands() const { return m_bands; }

    /// Card `i` shows level `level`.
    void setCardLevel(int i, int level);
    /// The countdown label of card `i`, or null.
    engine::Label* countdownLabel(int i) const;

private:
    void setup();
    void buildCard(int i);
    /// Moves a card sideways so that it and its plate stand inside the window.
    void keepInWindow(engine::Node* card);
    void dispTutorialStep();
    void tutorialTick(float dt);
    void setMenusEnabled(bool enabled);
    void openCard(int tag, bool open);

    engine::Label* m_pointsLabel = nullptr;
    engine::LayerColor* m_aquariumLayer = nullptr;
    engine::Menu* m_levelupMenu = nullptr;
    engine::RefPtr<TutorialDM> m_tutorial;
    engine::RefPtr<AquariumDM> m_aquariumData;
    engine::RefPtr<AquariumInfoDM> m_aquariumInfo;
    engine::LayerColor* m_dimLayer = nullptr;
    engine::ValueMap m_bells;
    bool m_touchEnabled = false;
    engine::ValueMap m_mirror;
    engine::ValueMap m_positions;
    engine::RefPtr<Serifu> m_serifu;
    engine::Sprite* m_serifuBg = nullptr;
    engine::Sprite* m_title = nullptr;
    engine::Sprite* m_pointsPlate = nullptr;
    ScreenBands m_bands;
};
