#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/core/RefPtr.h"
#include "engine/core/__Array.h"
#include "engine/scene/Layer.h"
#include "engine/scene/particles/ParticleSystemQuad.h"

#include "game/screens/Girl.h"
#include "game/screens/Serifu.h"

#include <string>

namespace engine
{
class __Dictionary;
class LayerColor;
class Scene;
class Sprite;
} // namespace engine

/// Plays one part of a story chapter (0 the opening, 1 the ending) from the "StoryInfo" script: one row per
/// tap over the part's background, with the heroine, a speech bubble, voices, music changes and white
/// flashes. When the last row is tapped away it decides where the player goes: the replay menu, the missions
/// popup or the lab after an opening, or, after an ending, the next chapter (its title card or one of the
/// two ending cards). The chapter played is the saved one, or the replay chapter when one is set.
/// Main thread only.
class StoryLayer : public engine::Layer, public engine::LiveInstance<StoryLayer, engine::LiveFrom::MakeLive>
{
public:
    /// A new scene holding the layer of `part`, which becomes the live instance.
    static engine::Scene* createScene(int part);
    /// `data` points to the part number. Autoreleased; null when the layer cannot initialise.
    static StoryLayer* create(void* data);

    ~StoryLayer() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float delta) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    virtual bool initWithData(void* data);
    virtual bool getTapEnabled() const { return m_tapEnabled; }
    virtual void setTapEnabled(bool enabled) { m_tapEnabled = enabled; }
    virtual bool getHeroineFadePending() const { return m_heroineFadePending; }
    virtual void setHeroineFadePending(bool pending) { m_heroineFadePending = pending; }
    virtual Serifu* getSerifu() const { return m_serifu.get(); }
    virtual void setSerifu(Serifu* serifu) { m_serifu.reset(serifu); }
    virtual Girl* getGirl() const { return m_girl.get(); }
    virtual void setGirl(Girl* girl) { m_girl.reset(girl); }
    virtual engine::Sprite* getBubble() const { return m_bubble; }
    virtual void setBubble(engine::Sprite* bubble) { m_bubble = bubble; }
    virtual engine::__Array* getStoryRows() const { return m_storyRows.get(); }
    virtual void setStoryRows(engine::__Array* rows) { m_storyRows.reset(rows); }
    virtual bool getEntered() const { return m_entered; }
    virtual void setEntered(bool entered) { m_entered = entered; }
    virtual int getPart() const { return m_part; }
    virtual void setPart(int part) { m_part = part; }
    virtual int getVoiceAudioID() const { return m_voiceAudioID; }
    virtual void setVoiceAudioID(int id) { m_voiceAudioID = id; }
    virtual bool getShowChara() const { return m_showChara; }
    virtual void setShowChara(bool show) { m_showChara = show; }
    virtual engine::ParticleSystemQuad* getWarpParticle() const { return m_warpParticle.get(); }
    virtual void setWarpParticle(engine::ParticleSystemQuad* particle) { m_warpParticle.reset(particle); }
    virtual bool getEndingTapEnabled() const { return m_endingTapEnabled; }
    virtual void setEndingTapEnabled(bool enabled) { m_endingTapEnabled = enabled; }

    void setup();
    /// Shows the row on screen (element 0 of the rows left) and starts what it asks for.
    void dispSerifu();
    void checkSerifuFinished(float dt);

    /// The missions popup was closed: on to the lab.
    void popupClosed();
    void dispEndingFirst();
    void dispEndingSecond();
    void replayNextTapped(engine::Ref* sender);
    void replayAgainTapped(engine::Ref* sender);
    void replayBackTapped(engine::Ref* sender);
    void backTapped(engine::Ref* sender);

    engine::LayerColor* getDimLayer() const { return m_dimLayer; }
    /// The heroine's sprite, or null when her image is missing.
    engine::Sprite* getHeroineSprite() const;

protected:
    StoryLayer() = default;

private:
    /// What the opening's first row sets: whether the heroine shows and, outside a replay, her costume and room.
    void applyOpening(engine::__Dictionary* openingFirst, bool replay);
    /// The heroine, the part's background and the dimming layer.
    void placeScene(const std::string& chara, const std::string& storyBG);
    /// Fades the music out, then starts `bgm` (when given) and fades it in.
    void startMusic(const std::string& bgm);
    void addBackButton();
    void showFirstRow();
    void startFlash(const std::string& chara);
    void endOfPart();
    void showReplayMenu();
    void openMissions();
    void whiteOut(const std::string& card);
    void showCard(const std::string& card);
    /// Leaves for `scene` through a 0.5 s fade; only the first call of a layer does anything.
    void leaveTo(engine::Scene* scene);
    bool isLineFinished() const;

    engine::LayerColor* m_contentLayer = nullptr;
    engine::LayerColor* m_dimLayer = nullptr;
    engine::LayerColor* m_startWhiteLayer = nullptr;
    bool m_tapEnabled = false;
    bool m_heroineFadePending = false;
    engine::RefPtr<Serifu> m_serifu;
    engine::RefPtr<Girl> m_girl;
    engine::Sprite* m_bubble = nullptr;
    engine::RefPtr<engine::__Array> m_storyRows;
    bool m_entered = false;
    int m_part = 0;
    int m_voiceAudioID = -1;
    bool m_showChara = true;
    // Held so the flash's end call never reaches particles that already removed themselves.
    engine::RefPtr<engine::ParticleSystemQuad> m_warpParticle;
    bool m_endingTapEnabled = false;
    bool m_leaving = false;
};
