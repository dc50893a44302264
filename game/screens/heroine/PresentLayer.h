#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/ScrollView.h"

#include "game/screens/ScreenBands.h"
#include "game/screens/TutorialBubble.h"

#include <functional>
#include <string>

namespace engine
{
class Label;
class LayerColor;
class Menu;
class MenuItemSprite;
class Sprite;
} // namespace engine

class MissionDM;
class ScrollMenu;
class ScrollViewEx;
class Serifu;
class TrevanidDM;
class TrevanidLastInfoDM;
class TutorialDM;
class VoiceDM;
class VoiceZukanDM;
class ZukanDM;

/// The gift popup of the heroine screen: the creatures caught and still held, rarest first, one of which is
/// given (every copy at once) with the present button. A gift moves the copies out of the encyclopedia
/// stock, adds to the mission counters, pays money and raises the love gauge, while lights fly from the
/// list to the gauge; the last light's arrival draws a voice of the creature (a new one is unlocked and
/// shown in the voice event) and checks the chapter's mission.
///
/// A gift is stored before anything shows it, in an order that a process ended between two writes cannot
/// turn into a gift paid twice: the counters, then money and experience (capped at the gauge's capacity),
/// then the stock. The count-ups only show what is already stored. The encyclopedia and voice records are
/// the game's shared objects. One live instance at a time (`getInstance`). Main thread only.
class PresentLayer : public engine::Layer, public engine::LiveInstance<PresentLayer>
{
public:
    static constexpr int kCreatureIds = 40;
    static constexpr int kMoneyCap = 999999;
    static constexpr int kCounterCap = 9999999;

    /// Autoreleased; null when it cannot initialise.
    static PresentLayer* create();

    /// Per-frame step of a count-up of `amount`: 1 below 20, else amount / 20.
    static int countStep(int amount);
    /// Called after each durable write of the popup outside the gift's own step (a voice unlocked, the
    /// waiting experience stored) with the record's name (tests end the process there); the gift's step
    /// reports its writes through `SaveStep::setBoundaryHook`. Empty removes it.
    static void setWriteHook(std::function<void(const std::string& record)> hook);

    /// The bands of the screen it opens over (its top row, its footer), which its tutorial bubble keeps clear of and
    /// under whose top row its list's view ends; handed before it enters. Without them it keeps clear of the
    /// window's edges only.
    void setHostBands(const ScreenBands& bands);

    ~PresentLayer() override;
    bool init() override;
    void onEnter() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    void setup();
    void setStage();
    void selectTrevanid(int id);
    void trevanidTapped(engine::Ref* item);
    void scrollViewEvent(engine::Ref* sender, engine::ui::ScrollView::EventType type);
    void closeTapped();

    void presentTapped(engine::Ref* button);
    void addMoney(int money);
    void startGauge(int points, bool lights);
    void dispLightAction();
    void lightArrived(engine::Node* particle);

    void checkVoiceUnlock();
    bool checkMission();
    bool isVoiceOpen(int voiceId) const;
    /// Unlocks the voice and writes the voice record at once.
    void openVoice(int voiceId, int value);
    int getVoiceCompRate() const;
    int getZukanCompRate() const;

    int getStockCnt(int id) const;
    bool isZukanOpen(int id) const;
    int getZukanOpenCnt() const;
    void clearStockCnt(int id);

    // Property pairs. The data managers and the serifu are held (RefPtr): their setters retain the new
    // one and release the old. The nodes belong to the node tree: their setters only store.
    virtual int getLightCnt() const { return m_lightCnt; }
    virtual void setLightCnt(int value) { m_lightCnt = value; }
    virtual int getSelectID() const { return m_selectID; }
    virtual void setSelectID(int value) { m_selectID = value; }
    virtual int getPresentID() const { return m_presentID; }
    virtual void setPresentID(int value) { m_presentID = value; }
    virtual int getNextSelectID() const { return m_nextSelectID; }
    virtual void setNextSelectID(int value) { m_nextSelectID = value; }
    virtual int getGiveCnt() const { return m_giveCnt; }
    virtual void setGiveCnt(int value) { m_giveCnt = value; }
    virtual ZukanDM* getZukanDM() const { return m_zukanDM.get(); }
    virtual void setZukanDM(ZukanDM* value);
    virtual VoiceZukanDM* getVoiceZukanDM() const { return m_voiceZukanDM.get(); }
    virtual void setVoiceZukanDM(VoiceZukanDM* value);
    virtual int getLightTickCnt() const { return m_lightTickCnt; }
    virtual void setLightTickCnt(int value) { m_lightTickCnt = value; }
    virtual float getScrollPosY() const { return m_scrollPosY; }
    virtual void setScrollPosY(float value) { m_scrollPosY = value; }
    virtual int getLastRow() const { return m_lastRow; }
    virtual void setLastRow(int value) { m_lastRow = value; }
    virtual Serifu* getSerifu() const { return m_serifu.get(); }
    virtual void setSerifu(Serifu* value);
    virtual engine::Sprite* getSerifuBg() const { return m_bubble.getSprite(); }
    virtual void setSerifuBg(engine::Sprite* value) { m_bubble.attach(value); }
    virtual engine::Sprite* getHand() const { return m_hand; }
    virtual void setHand(engine::Sprite* value) { m_hand = value; }
    virtual bool getHandFlg() const { return m_handFlg; }
    virtual void setHandFlg(bool value) { m_handFlg = value; }
    virtual MissionDM* getMissionDM() const { return m_missionDM.get(); }
    virtual void setMissionDM(MissionDM* value);
    virtual bool getStageFlg() const { return m_stageFlg; }
    virtual void setStageFlg(bool value) { m_stageFlg = value; }
    virtual bool getSelectClearFlg() const { return m_selectClearFlg; }
    virtual void setSelectClearFlg(bool value) { m_selectClearFlg = value; }
    virtual bool getTouchCloseFlg() const { return m_touchCloseFlg; }
    virtual void setTouchCloseFlg(bool value) { m_touchCloseFlg = value; }
    virtual ScrollViewEx* getScrollView() const { return m_scrollView; }
    virtual void setScrollView(ScrollViewEx* value) { m_scrollView = value; }
    virtual engine::Menu* getMenu() const { return m_menu; }
    virtual void setMenu(engine::Menu* value) { m_menu = value; }
    virtual ScrollMenu* getScrollMenu() const { return m_scrollMenu; }
    virtual void setScrollMenu(ScrollMenu* value) { m_scrollMenu = value; }

    engine::MenuItemSprite* getPresentButton() const { return m_presentButton; }
    engine::MenuItemSprite* getCloseButton() const { return m_closeButton; }
    engine::Sprite* getDescriptionPanel() const { return m_descriptionPanel; }
    engine::Label* getNameLabel() const { return m_nameLabel; }
    /// The list item of creature `id`, or null.
    engine::MenuItemSprite* getItem(int id) const;
    int getGiftPoints() const { return m_giftPoints; }
    int getGiftMoney() const { return m_giftMoney; }
    int getGaugeValue() const { return m_gaugeValue; }
    int getGaugeStep() const { return m_gaugeStep; }
    int getMoneyValue() const { return m_moneyValue; }
    int getMoneyStep() const { return m_moneyStep; }

private:
    PresentLayer();

    void buildList();
    void layoutAgain();
    void finishStage(int itemCount);
    void placeItem(engine::Node* item, int index, float top) const;
    /// The first row's height in the list for `rows` rows: at the end of the scroll the last row rests just above
    /// the name strip, at its start the first row stands where it always does.
    float gridTop(int rows) const;
    /// How far the list's content reaches above its first row.
    float gapAboveFirstRow() const;
    /// The height of the list's view: from the name strip to the host's top row.
    float viewHeight() const;
    /// Sizes and places the list's view between the name strip and the host's top row.
    void fitView();
    /// Lays the visible items out for their rows and sizes the list's content to them.
    void fitRows();
    /// How far the list scrolls: 0 when its rows stand whole above the strip.
    float scrollRange() const;
    bool listScrolls() const { return scrollRange() > 0.5f; }
    /// Moves the list to the saved scroll position, kept inside the list's range.
    void restoreScrollPos();
    /// The top of the picked creature's name strip on the window.
    float stripTop() const;
    /// The picked cell's place on the window, wherever the list's view begins and however far it has scrolled.
    engine::Vec2 selectedOnWindow() const;
    engine::MenuItemSprite* makeItem(int id, int rareLv);
    void setPresentEnabled(bool enabled);
    void popIn(engine::Node* node);
    void handWobble(engine::Sprite* hand);
    void startTutorial();
    /// Moves the tutorial bubble above the picked creature's name strip, clear of the give button.
    void raiseBubbleAboveStrip();
    void tutorialSerifuTick(float dt);
    void tutorialEndTick(float dt);
    /// Stores the money paid (in memory) and returns the money before it.
    int payMoney(int money);
    void countMoneyFrom(int from);
    /// Stores the experience, stopping at the capacity (in memory), and returns the experience before it.
    int storeExperience(int points);
    /// The gauge count-up from `from`: shows what is stored.
    void countGaugeFrom(int from, int points, bool lights);
    void moneyIncTick(float dt);
    void gaugeIncTick(float dt);
    void showGauge(float percent);
    /// The gauge is full: mission check and list back once no light flies.
    void gaugeFull();
    /// The end of a count-up without lights (waiting points on entry): the list and buttons back.
    void listBackAfterWaitingPoints();
    void replaceWithMissionClear();
    void saveRecords();
    void listEnabled(bool enabled);

    engine::LayerColor* m_contentLayer = nullptr;
    engine::MenuItemSprite* m_presentButton = nullptr;
    engine::MenuItemSprite* m_closeButton = nullptr;
    engine::RefPtr<TutorialDM> m_tutorialDM;
    engine::Label* m_nameLabel = nullptr;
    engine::Sprite* m_descriptionPanel = nullptr;
    engine::Sprite* m_icon = nullptr;
    engine::Sprite* m_bottomPanel = nullptr;
    int m_lightCnt = 0;
    int m_selectID = -1;
    int m_presentID = -1;
    int m_nextSelectID = -1;
    int m_giveCnt = 0;
    engine::RefPtr<ZukanDM> m_zukanDM;
    engine::RefPtr<VoiceZukanDM> m_voiceZukanDM;
    int m_lightTickCnt = 0;
    float m_scrollPosY = -1.0f;
    /// The top of the list's view: halfway up the host's top row, or the window's top.
    float m_viewTop = 0.0f;
    /// How far the lowest drawn part of a list item (its count) hangs under the item's foot.
    float m_cellHang = 0.0f;
    int m_lastRow = 0;
    engine::RefPtr<Serifu> m_serifu;
    /// The tutorial's bubble: under the close button while a creature is to be picked, then above its name strip.
    TutorialBubble m_bubble;
    engine::Sprite* m_hand = nullptr;
    bool m_handFlg = false;
    engine::RefPtr<MissionDM> m_missionDM;
    bool m_stageFlg = false;
    bool m_selectClearFlg = false;
    bool m_touchCloseFlg = false;
    ScrollViewEx* m_scrollView = nullptr;
    engine::Menu* m_menu = nullptr;
    ScrollMenu* m_scrollMenu = nullptr;
    engine::Vec2 m_selectedPos;
    engine::RefPtr<TrevanidLastInfoDM> m_lastInfoDM;
    engine::RefPtr<TrevanidDM> m_trevanidDM;
    engine::RefPtr<VoiceDM> m_voiceDM;

    int m_giftPoints = 0;
    int m_giftMoney = 0;
    int m_gaugeValue = 0;
    int m_gaugeCapacity = 0;
    int m_gaugeTarget = 0;
    int m_gaugeStep = 1;
    bool m_lightsOn = false;
    int m_moneyValue = 0;
    int m_moneyTarget = 0;
    int m_moneyStep = 1;
    bool m_leaving = false;
    const unsigned m_generation;
};
