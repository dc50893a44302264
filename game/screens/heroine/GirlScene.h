#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/Layer.h"

#include "game/screens/Girl.h"
#include "game/screens/HeroineStage.h"
#include "game/screens/ScreenBands.h"
#include "game/screens/Serifu.h"
#include "game/screens/TutorialBubble.h"
#include "game/screens/heroine/PresentHost.h"

namespace engine
{
class Label;
class LayerColor;
class Menu;
class MenuItemSprite;
class ProgressTimer;
class Scene;
class Sprite;
} // namespace engine

class ExpDM;
class SerifuDM;
class TutorialDM;

/// The heroine's room, the footer's first tab: the heroine greets the player, a head bar shows the chapter,
/// the love gauge and the money, and two buttons open the gift popup and the mission list. On the first
/// visit it ends the first tutorial (steps 20 to 41, then -1 with "TutorialFlg" saved). The gift popup,
/// the mission list, the speech bubble and the save-all reach it through `getInstance` (and the
/// `PresentHost` / `HeroineStage` seams it fills while it lives). Main thread only; one live instance.
class GirlScene : public engine::Layer,
                  public PresentHost,
                  public HeroineStage,
                  public engine::LiveInstance<GirlScene, engine::LiveFrom::MakeLive>
{
public:
    /// Tags of the popups' containers and of the tutorial's rings.
    static constexpr int kPresentTag = 900;
    static constexpr int kMissionTag = 800;
    static constexpr int kRingTag = 100;
    static constexpr int kCornerRingTag = 200;

    /// Null when init fails.
    static GirlScene* create();
    /// A new scene holding a new heroine screen, which becomes the live instance.
    static engine::Scene* createScene();
    /// The screen's bands, which its popups are handed: the head bar's bottom as its top row, the footer's. Measured
    /// once on the first entry; zero before it.
    const ScreenBands& getBands() const { return m_bands; }
    /// Love percentage shown for `now` points of `max`; a chapter without points counts as full.
    static float lovePercent(int now, int max);

    ~GirlScene() override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event) override;

    // PresentHost
    engine::ProgressTimer* getLoveGauge() override { return m_loveGauge; }
    engine::Label* getLoveLabel() override { return m_loveLabel; }
    engine::Label* getMoneyLabel() override { return m_moneyLabel; }
    int getMoney() override { return m_money; }
    void setMoney(int money) override { m_money = money; }
    engine::Node* getStageNode() override { return this; }
    void setFooterEnabled(bool enabled) override;
    /// A popup closed over the bare screen: drops it and hands the controls back.
    void popupClosed() override;
    /// The gift popup closed during the tutorial (step 30): the tutorial goes on.
    void tutorialCloseTapped() override;
    // HeroineStage
    /// The heroine's first line is over (or will never sound): at step 20 the tutorial bubble comes in.
    void voiceFinishDone() override;
    Girl* getGirl() override { return m_girl.get(); }

    /// The mission list closed while the gift popup stays open.
    void popupClosedOverPresent();
    void presentTapped(engine::Ref* sender);
    void missionTapped(engine::Ref* sender);
    void dispSerifu();
    /// Shows the line of the current tutorial step and advances the step.
    void dispTutorial();

    virtual void setLoveGauge(engine::ProgressTimer* gauge) { m_loveGauge = gauge; }
    virtual void setLoveLabel(engine::Label* label) { m_loveLabel = label; }
    virtual Serifu* getSerifu() const { return m_serifu.get(); }
    virtual void setSerifu(Serifu* serifu) { m_serifu.reset(serifu); }
    virtual Serifu* getTutorialSerifu() const { return m_tutorialSerifu.get(); }
    virtual void setTutorialSerifu(Serifu* serifu) { m_tutorialSerifu.reset(serifu); }
    virtual int getSerifuState() const { return m_serifuState; }
    virtual void setSerifuState(int state) { m_serifuState = state; }
    virtual int getSerifuEndState() const { return m_serifuEndState; }
    virtual void setSerifuEndState(int state) { m_serifuEndState = state; }
    virtual bool getWaitTapFlg() const { return m_waitTapFlg; }
    virtual void setWaitTapFlg(bool flag) { m_waitTapFlg = flag; }
    virtual bool getPresentOpenFlg() const { return m_presentOpenFlg; }
    virtual void setPresentOpenFlg(bool flag) { m_presentOpenFlg = flag; }
    virtual void setGirl(Girl* girl) { m_girl.reset(girl); }
    virtual engine::Sprite* getSerifuBubble() const { return m_serifuBubble; }
    virtual void setSerifuBubble(engine::Sprite* bubble) { m_serifuBubble = bubble; }
    virtual engine::Sprite* getTutorialBubble() const { return m_tutorialBubble.getSprite(); }
    virtual void setTutorialBubble(engine::Sprite* bubble) { m_tutorialBubble.attach(bubble); }
    virtual bool getEnteredFlg() const { return m_enteredFlg; }
    virtual void setEnteredFlg(bool flag) { m_enteredFlg = flag; }
    virtual void setMoneyLabel(engine::Label* label) { m_moneyLabel = label; }
    virtual engine::Sprite* getHeadBar() const { return m_headBar; }
    virtual void setHeadBar(engine::Sprite* bar) { m_headBar = bar; }
    virtual engine::Sprite* getHand() const { return m_hand; }
    virtual void setHand(engine::Sprite* hand) { m_hand = hand; }

    engine::MenuItemSprite* getPresentItem() const { return m_presentItem; }
    engine::MenuItemSprite* getMissionItem() const { return m_missionItem; }
    engine::LayerColor* getDimLayer() const { return m_dimLayer; }

private:
    GirlScene() = default;

    void setup();
    void setupLove();
    void changeMusic();
    void serifuDoneTick(float dt);
    void tutorialTick(float dt);
    /// Step 20 waits for the heroine's voice; a voice that fails to load never reports its end.
    void voiceWatchTick(float dt);
    void presentIn();
    void addPresentGuide();
    void blink(Serifu* serifu);
    void stopMark(Serifu* serifu);
    void tutorialTouch();

    engine::RefPtr<ExpDM> m_expDM;
    engine::ProgressTimer* m_loveGauge = nullptr;
    engine::Label* m_loveLabel = nullptr;
    int m_money = 0;
    engine::Menu* m_presentMenu = nullptr;
    engine::Menu* m_missionMenu = nullptr;
    engine::LayerColor* m_girlLayer = nullptr;
    engine::RefPtr<SerifuDM> m_serifuDM;
    engine::RefPtr<TutorialDM> m_tutorialDM;
    engine::MenuItemSprite* m_presentItem = nullptr;
    engine::MenuItemSprite* m_missionItem = nullptr;
    engine::LayerColor* m_dimLayer = nullptr;
    // The bubbles' drivers stop the heroine's voice as they go.
    engine::RefPtr<Serifu> m_serifu;
    engine::RefPtr<Serifu> m_tutorialSerifu;
    int m_serifuState = 0;
    int m_serifuEndState = 0;
    bool m_waitTapFlg = false;
    bool m_presentOpenFlg = true;
    engine::RefPtr<Girl> m_girl;
    engine::Sprite* m_serifuBubble = nullptr;
    /// The first tutorial's bubble: above the present button, or in the line bubble's place where there is no room.
    TutorialBubble m_tutorialBubble;
    bool m_enteredFlg = false;
    engine::Label* m_moneyLabel = nullptr;
    engine::Sprite* m_headBar = nullptr;
    engine::Sprite* m_hand = nullptr;
    ScreenBands m_bands;
    /// The end of the heroine's first line has been heard (or taken as heard).
    bool m_voiceHeard = false;
};
