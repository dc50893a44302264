#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

#include "game/screens/ScreenBands.h"
#include "game/screens/TutorialBubble.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine
{
class Label;
class LayerColor;
class Menu;
class MenuItemSprite;
class Node;
class ParticleSystemQuad;
class Scene;
class Sprite;
namespace ui
{
class Button;
}
} // namespace engine

class AquariumInfoDM;
class SaveStep;
class Serifu;
class TutorialDM;
class ZukanDM;

/// One of the player's four tanks, full screen: restores the saved creatures of the tank
/// (`GameSettings::getAquariumNo`), grows them frame by frame (death, evolution, time away), turns taps into
/// countdown bubbles, hatching and catching, counts the raising points up and queues first-catch
/// announcements. The mixing meter speeds growth while its cursor sits in the good zone.
///
/// Growing creatures are sprites on `trevanidLayer`, catchable ones on `trevanidLastLayer`; each sprite
/// carries its `Trevanid` as user object. One screen is live at a time (`getInstance`).
///
/// Saving: besides save-all, play is checkpointed (`saveCheckpoint`) so a killed app loses no catch, hatch
/// or paid egg: at once in `addTamago` and `speedUp`, at the end of a frame that saw an evolution, death,
/// hatch or catch, and each second while mixing speeds growth and when it stops. Nothing is saved while a
/// tutorial step (1 or more) runs. Main thread only.
class AquariumScene : public engine::Layer, public engine::LiveInstance<AquariumScene>
{
public:
    /// A new scene holding a new screen, which becomes the live one.
    static engine::Scene* createScene();
    static AquariumScene* create();

    ~AquariumScene() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    virtual int getMaxCnt() const { return m_maxCnt; }
    virtual void setMaxCnt(int count) { m_maxCnt = count; }
    virtual int getShiikuPoint() const { return m_shiikuPoint; }
    virtual void setShiikuPoint(int points) { m_shiikuPoint = points; }
    virtual bool getEnterFlg() const { return m_enterFlg; }
    virtual void setEnterFlg(bool flag) { m_enterFlg = flag; }
    virtual bool getTouchFlg() const { return m_touchFlg; }
    virtual void setTouchFlg(bool flag) { m_touchFlg = flag; }
    virtual bool getMazeruFlg() const { return m_mazeruFlg; }
    virtual void setMazeruFlg(bool flag) { m_mazeruFlg = flag; }
    virtual engine::ui::Button* getBtnMazeru() const { return m_btnMazeru; }
    virtual void setBtnMazeru(engine::ui::Button* button) { m_btnMazeru = button; }
    virtual engine::ui::Button* getBtnItem() const { return m_btnItem; }
    virtual void setBtnItem(engine::ui::Button* button) { m_btnItem = button; }
    virtual engine::ui::Button* getBtnNavi() const { return m_btnNavi; }
    virtual void setBtnNavi(engine::ui::Button* button) { m_btnNavi = button; }
    virtual engine::Sprite* getFukidashi() const { return m_fukidashi; }
    virtual void setFukidashi(engine::Sprite* sprite) { m_fukidashi = sprite; }
    virtual engine::Sprite* getTitle() const { return m_title; }
    virtual void setTitle(engine::Sprite* sprite) { m_title = sprite; }
    virtual engine::Sprite* getCloseSprite() const { return m_closeSprite; }
    virtual void setCloseSprite(engine::Sprite* sprite) { m_closeSprite = sprite; }
    virtual int getAquariumLevel() const { return m_aquariumLevel; }
    virtual void setAquariumLevel(int level) { m_aquariumLevel = level; }
    virtual engine::ValueVector getTrevanidList() const { return m_trevanidList; }
    virtual void setTrevanidList(const engine::ValueVector& list) { m_trevanidList = list; }
    virtual engine::Sprite* getBgMazeru() const { return m_bgMazeru; }
    virtual void setBgMazeru(engine::Sprite* sprite) { m_bgMazeru = sprite; }
    virtual engine::Sprite* getMtrBg() const { return m_mtrBg; }
    virtual void setMtrBg(engine::Sprite* sprite) { m_mtrBg = sprite; }
    virtual engine::Sprite* getMtrGood() const { return m_mtrGood; }
    virtual void setMtrGood(engine::Sprite* sprite) { m_mtrGood = sprite; }
    virtual engine::Sprite* getMtrCursor() const { return m_mtrCursor; }
    virtual void setMtrCursor(engine::Sprite* sprite) { m_mtrCursor = sprite; }
    virtual int getMazeruSoundID() const { return m_mazeruSoundID; }
    virtual void setMazeruSoundID(int id) { m_mazeruSoundID = id; }
    virtual float getMazeru() const { return m_mazeru; }
    virtual void setMazeru(float extra) { m_mazeru = extra; }
    virtual float getEvolutionTime() const { return m_evolutionTime; }
    virtual void setEvolutionTime(float seconds) { m_evolutionTime = seconds; }
    virtual engine::Sprite* getMovie() const { return m_movie; }
    virtual void setMovie(engine::Sprite* sprite) { m_movie = sprite; }
    virtual engine::LayerColor* getLoadingLayer() const { return m_loadingLayer; }
    virtual void setLoadingLayer(engine::LayerColor* layer) { m_loadingLayer = layer; }
    /// Borrowed; the screen keeps its own reference.
    virtual Serifu* getSerifu() const { return m_serifu.get(); }
    /// Retains `serifu` (a borrow) and drops the one held before.
    virtual void setSerifu(Serifu* serifu);
    virtual engine::Sprite* getTutorialBubble() const { return m_bubble.getSprite(); }
    virtual void setTutorialBubble(engine::Sprite* sprite) { m_bubble.attach(sprite); }
    virtual engine::Sprite* getHand() const { return m_hand; }
    virtual void setHand(engine::Sprite* sprite) { m_hand = sprite; }
    virtual bool getItemUseFlg() const { return m_itemUseFlg; }
    virtual void setItemUseFlg(bool flag) { m_itemUseFlg = flag; }
    virtual bool getGuideFlg() const { return m_guideFlg; }
    virtual void setGuideFlg(bool flag) { m_guideFlg = flag; }
    virtual engine::Label* getCntLabel() const { return m_cntLabel; }
    virtual void setCntLabel(engine::Label* label) { m_cntLabel = label; }
    virtual engine::ValueVector getNewTrevanidList() const { return m_newTrevanidList; }
    virtual void setNewTrevanidList(const engine::ValueVector& list) { m_newTrevanidList = list; }
    virtual bool getBusyFlg() const { return m_busyFlg; }
    virtual void setBusyFlg(bool flag) { m_busyFlg = flag; }
    virtual engine::Label* getPointLabel() const { return m_pointLabel; }
    virtual void setPointLabel(engine::Label* label) { m_pointLabel = label; }

    engine::LayerColor* getTrevanidLayer() const { return m_trevanidLayer; }
    engine::LayerColor* getTrevanidLastLayer() const { return m_trevanidLastLayer; }
    engine::LayerColor* getEffectLayer() const { return m_effectLayer; }
    engine::LayerColor* getGrayLayer() const { return m_grayLayer; }
    engine::MenuItemSprite* getBackItem() const { return m_backItem; }
    engine::ParticleSystemQuad* getRadian() const { return m_radian; }
    ZukanDM* getZukanDM() const { return m_zukanDM.get(); }
    int getDispPoint() const { return m_dispPoint; }
    int getTargetPoint() const { return m_targetPoint; }

    void backTapped();
    void naviTapped();
    /// Touch callback of the item (tag 100), mixing (200) and heroine (300) buttons.
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void soundMazeru();
    /// Adds an egg of egg item `kona` when the tank has room; checkpoints at once, with `paid` adding the
    /// record the egg was paid with to the checkpoint's step (not called when nothing is saved).
    void addTamago(int kona, const std::function<void(SaveStep&)>& paid = nullptr);
    /// Adds `seconds` of growth to every growing creature that is not final-stage; checkpoints at once, with
    /// `paid` as for `addTamago`.
    void speedUp(float seconds, const std::function<void(SaveStep&)>& paid = nullptr);
    int getLastCnt() const;
    int getSecondCnt() const;
    void dispFailed();

    void dispEvolutionTime(engine::Node* node);
    void closeFukidashi();
    void hatchTrevanidLast(engine::Node* node);
    void addTrevanidLast(engine::Node* node, int id);
    void huntTrevanid(const engine::Vec2& point);
    void addPoint(int points);
    void countUpPoint(float dt);
    bool isZukan(int id) const;
    int getZukanCnt(int id) const;
    void setZukanCnt(int id, int count);
    void setZukanFlg(int id, int flag);
    void dispNewTrevanid();
    void rareEffectClosed();
    void huntCheck();
    /// Closes the popup of the screen (the child tagged 900) and enables everything again.
    void popupClosed();

    /// Writes the tank, the points, the encyclopedia and GameSettings now, as one SaveStep (with what
    /// `paid` adds last), unless a tutorial step runs; "houchi_time" of every live creature becomes now. The
    /// background flag is left alone.
    void saveCheckpoint(const std::function<void(SaveStep&)>& paid = nullptr);

    /// The tank's growing creatures / catchable creatures in child order (null where a child has none).
    std::vector<class Trevanid*> growingCreatures() const;
    std::vector<class Trevanid*> catchableCreatures() const;

    /// Runs `hatchOne` as a final-stage creature bursts: a fresh draw of 3-5 before each, stopping once
    /// the number hatched is not below the draw (3, 4, 5 with odds 3/9, 4/9, 2/9). The number hatched.
    static int hatchCount(const std::function<void()>& hatchOne);

    /// The enlarged (1.5 times) box of a sprite, centred on its position.
    static engine::Rect enlargedBox(const engine::Node* node);

    /// Opens the item panel (the item button).
    void itemTapped();
    /// The item panel closed itself: the item button comes back.
    void itemLayerClosed();
    /// The screen's bands, its top row being the title row (the title plate and the count line under it); measured
    /// as the screen enters.
    const ScreenBands& getBands() const { return m_bands; }
    /// The tutorial's item-use popup was confirmed: it closes and, on a tank with creatures, every
    /// growing creature gains one evolution period 1.5 s later and the tutorial goes on.
    void itemUseCloseTapped();
    /// A tap while a tutorial step (1 or more) runs.
    void tutorialTapped();
    /// Shows the line of the current tutorial step and moves the step on by one.
    void dispSerifu();
    /// Waits for the line to finish typing, then lets the next mark blink when the line asks for a tap.
    void checkSerifu(float dt);

    /// The video offer was accepted: waits up to 10 s for a video, polling each second.
    void startVideoAd();
    void checkVideoAd(float dt);
    void videoAdTimeout(float dt);
    /// The video ended with its reward: creatures marked "second" gain one evolution period.
    void videoAdRewarded();
    /// The video ended without reward (or never came): the screen takes taps again.
    void videoAdClosed();

protected:
    AquariumScene() = default;

private:
    void setup();
    /// The tank's background and the gray layer that dims it under popups.
    void addBackground();
    /// The growing and catchable creatures' layers, the effect layer and the countdown bubble.
    void addTankLayers();
    /// The saved creatures of the tank, their time away credited.
    void restoreTank();
    /// The tank's title with the raising points and the creature count.
    void addTitle();
    /// The busy layer the first tutorial shows while it waits.
    void addLoadingLayer();
    void listenForCheckpoints();
    void restoreTrevanid(const engine::ValueMap& map, const engine::ValueMap& carried);
    // One frame's work, in `update`'s order.
    /// The mixing meter's cursor climbs while mixing and stays on the meter.
    void moveMeterCursor();
    /// The cursor in the good zone starts the mixing particles and sound (with creatures in the tank); out of
    /// it, the particles stop.
    void updateMixingEffect();
    /// While mixing speeds growth, a checkpoint each second and one when it stops.
    void tickMixingCheckpoint(float dt);
    /// Grows every growing creature by `dt` (more while mixing, none during a tutorial step); true when one
    /// died.
    bool growCreatures(float dt);
    /// The creature's time is up: a rising ghost and a checkpoint.
    void die(class Trevanid* creature, engine::Node* sprite);
    /// The creature's stage is over: the next stage takes its place.
    void evolve(class Trevanid* creature, engine::Node* sprite);
    void removeDoneCreatures();
    /// Time spent in the background, credited once after coming back.
    void creditTimeAway();
    /// Shows the number alive; the failure message when the last one `died` this frame.
    void countSurvivors(bool died);
    /// Catchable creatures lower on the screen are drawn in front.
    void sortCatchableByDepth();
    void hatch(class Trevanid* creature);
    void showCount(int count);
    void setControlsEnabled(bool enabled);
    engine::ParticleSystemQuad* addParticles(const char* plist, const engine::Vec2& at, int z, bool removeWhenDone);
    void checkpointTick(float dt);
    void setFooterMenuEnabled(bool enabled);
    engine::Menu* footerMenu() const;
    /// Where the title row ends, from the bottom.
    float titleRowBottom() const;
    void setupFirstTutorial();
    /// Stands the first tutorial's bubble and keeps the area of the creatures it points at so that neither
    /// hides the other (`AquariumTutorialLayout`).
    void layOutFirstTutorial();
    void keepCreatureBesideMixingPanel(Trevanid* creature);
    /// Half the height of the tallest stage of the tutorial's egg.
    float tutorialCreatureHalfHeight() const;
    void setupMixingTutorial();
    /// Shows the bubble with its pop and, 0.5 s later, runs `then`.
    void showBubble(const std::function<void()>& then);
    void showVideoOffer();
    void openVideoOffer();
    /// The message popup of `type` over the dimmed tank, with the controls off until it closes.
    void openMessage(int type);
    void setBackEnabled(bool enabled);
    void afterHalfASecond(const std::function<void()>& then);
    void showCatchGuide();
    void showHeroineGuide();
    /// The growth time of one stage in this tank at its level.
    float evolutionPeriod() const;
    /// Adds `seconds` of growth to every growing creature whose map `takes` accepts.
    void addGrowth(float seconds, const std::function<bool(const engine::ValueMap&)>& takes);

    int m_maxCnt = 0;
    int m_shiikuPoint = 0;
    engine::LayerColor* m_trevanidLayer = nullptr;
    engine::LayerColor* m_trevanidLastLayer = nullptr;
    engine::RefPtr<ZukanDM> m_zukanDM;
    engine::LayerColor* m_grayLayer = nullptr;
    engine::RefPtr<TutorialDM> m_tutorialDM;
    engine::LayerColor* m_effectLayer = nullptr;
    engine::RefPtr<AquariumInfoDM> m_aquariumInfoDM;
    engine::MenuItemSprite* m_backItem = nullptr;
    bool m_enterFlg = false;
    bool m_touchFlg = false;
    bool m_mazeruFlg = false;
    engine::ui::Button* m_btnMazeru = nullptr;
    engine::ui::Button* m_btnItem = nullptr;
    engine::ui::Button* m_btnNavi = nullptr;
    engine::Sprite* m_fukidashi = nullptr;
    engine::Sprite* m_title = nullptr;
    engine::Sprite* m_closeSprite = nullptr;
    int m_aquariumLevel = 0;
    engine::ValueVector m_trevanidList;
    engine::Sprite* m_bgMazeru = nullptr;
    engine::Sprite* m_mtrBg = nullptr;
    engine::Sprite* m_mtrGood = nullptr;
    engine::Sprite* m_mtrCursor = nullptr;
    int m_mazeruSoundID = -1;
    float m_mazeru = 0.0f;
    float m_evolutionTime = 0.0f;
    engine::Sprite* m_movie = nullptr;
    engine::LayerColor* m_loadingLayer = nullptr;
    engine::RefPtr<Serifu> m_serifu;
    TutorialBubble m_bubble;
    ScreenBands m_bands;
    /// Where the first tutorial's catchable creatures land (centres), clear of its bubble.
    engine::Rect m_catchArea;
    bool m_hasCatchArea = false;
    bool m_mazeruHidden = false;
    /// The tank's buttons hidden while a new-creature popup shows.
    std::vector<engine::RefPtr<engine::Node>> m_hiddenUnderEffect;
    engine::Sprite* m_hand = nullptr;
    bool m_itemUseFlg = false;
    bool m_guideFlg = false;
    engine::ParticleSystemQuad* m_radian = nullptr;
    engine::Label* m_cntLabel = nullptr;
    engine::ValueVector m_newTrevanidList;
    bool m_busyFlg = false;
    engine::Label* m_pointLabel = nullptr;
    int m_dispPoint = 0;
    int m_targetPoint = 0;
    int m_pointStep = 0;

    // Checkpoint state: set by what changes the saved tank, consumed at the end of the frame.
    bool m_checkpointDue = false;
    float m_mixingSaveClock = 0.0f;
    bool m_wasMixing = false;
};
