#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"

#include <string>

namespace engine
{
class LayerColor;
class Menu;
class MenuItemSprite;
class Scene;
class Sprite;
} // namespace engine

class Girl;
class Serifu;
class VoiceDM;

/// The heroine's reaction to a gift, pushed over the heroine screen: a line of the creature's voice type with
/// its name highlighted, then after a tap the unlocked line with its voice (announced when new). The player
/// may share a screenshot of it (buttons hidden) and taps to close, which pops back to the gift popup.
/// The music is lowered to 0.1 while it shows and set back to 0.3 on close.
///
/// One live instance at a time (`getInstance`). Main thread only; the screenshot is written on a worker and
/// its callback acts only while the layer that asked for it is still live.
class VoiceEventLayer : public engine::Layer, public engine::LiveInstance<VoiceEventLayer, engine::LiveFrom::MakeLive>
{
public:
    /// A newly unlocked line: announced after it is said.
    static engine::Scene* createScene(int voiceTypeNo, int voiceZukanId, const std::string& trevanidName, int compVal);
    /// An already unlocked line.
    static engine::Scene* createScene(int voiceTypeNo, int voiceZukanId, const std::string& trevanidName);

    ~VoiceEventLayer() override;

    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual Girl* getGirl() const { return m_girl.get(); }
    virtual engine::Sprite* getSerifuBubble() const { return m_serifuBubble; }
    virtual Serifu* getSerifu() const { return m_serifu.get(); }
    virtual int getVoiceTypeNo() const { return m_voiceTypeNo; }
    virtual void setVoiceTypeNo(int type) { m_voiceTypeNo = type; }
    virtual int getVoiceZukanId() const { return m_voiceZukanId; }
    virtual void setVoiceZukanId(int id) { m_voiceZukanId = id; }
    virtual int getShownVoiceId() const { return m_shownVoiceId; }
    virtual bool getWaitTapFlg() const { return m_waitTapFlg; }
    virtual int getVoiceAudioID() const { return m_voiceAudioID; }
    virtual std::string getTrevanidName() const { return m_trevanidName; }
    virtual void setTrevanidName(const std::string& name) { m_trevanidName = name; }
    virtual bool getNewVoiceFlg() const { return m_newVoiceFlg; }
    virtual void setNewVoiceFlg(bool flag) { m_newVoiceFlg = flag; }
    virtual int getCompVal() const { return m_compVal; }
    virtual bool getClosableFlg() const { return m_closableFlg; }
    virtual bool getTouchFlg() const { return m_touchFlg; }
    virtual engine::Sprite* getVoiceGetText() const { return m_voiceGetText; }

    engine::Menu* getMenu() const { return m_menu; }
    engine::MenuItemSprite* getShareItem() const { return m_shareItem; }
    engine::MenuItemSprite* getCloseItem() const { return m_closeItem; }
    engine::LayerColor* getDimLayer() const { return m_dimLayer; }

    void dispVoice();
    void shareTapped();
    /// Hides the buttons, captures the screen, then shares the text with the screenshot.
    void tweetAction(float unused);
    /// Null `button`: closed by a tap on the screen (no tap sound).
    void closeTapped(engine::Ref* button);
    /// The message popup over this screen closed.
    void popupClosed();

    /// The share text for the heroine's last line `line`: a random share-text row's "word" with its "%s"
    /// replaced by the line (taken literally), then the suffix of the services settings.
    static std::string shareText(const std::string& line);

private:
    VoiceEventLayer();

    static VoiceEventLayer* make(int voiceTypeNo, int voiceZukanId, const std::string& trevanidName);
    void setup();
    void serifuDoneTick(float dt);
    void serifuVoiceDoneTick(float dt);
    void tweetBonusTick(float dt);
    void dispVoiceGet();
    void blinkNextMark();
    void shareCaptured(bool succeeded, const std::string& path);

    engine::Sprite* m_background = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::LayerColor* m_girlLayer = nullptr;
    engine::RefPtr<VoiceDM> m_voiceDM;
    engine::MenuItemSprite* m_shareItem = nullptr;
    engine::MenuItemSprite* m_closeItem = nullptr;
    engine::LayerColor* m_dimLayer = nullptr;
    engine::RefPtr<Girl> m_girl;
    engine::Sprite* m_serifuBubble = nullptr;
    engine::RefPtr<Serifu> m_serifu;
    int m_voiceTypeNo = -1;
    int m_voiceZukanId = -1;
    int m_shownVoiceId = -1;
    bool m_waitTapFlg = false;
    int m_voiceAudioID = -1;
    std::string m_trevanidName;
    int m_voiceZukanId2 = -1;
    bool m_newVoiceFlg = false;
    int m_compVal = 0;
    bool m_closableFlg = false;
    bool m_touchFlg = true;
    bool m_voiceTimeUpFlg = false;
    float m_voiceElapsed = 0.0f;
    float m_voiceTime = 0.0f;
    engine::Sprite* m_voiceGetText = nullptr;
    bool m_menuShownOnce = false;
    unsigned m_generation = 0;
};
