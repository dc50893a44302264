#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/Layer.h"

#include <string>
#include <vector>

namespace engine
{
class Event;
class LayerColor;
class Scene;
class Touch;
} // namespace engine

/// The title screen: title music, the title image for the screen type over a drifting pattern, a pulsing
/// caption. It loads the item icon sheet (the downloaded copy when there is one). A tap plays the tap sound
/// and a title voice, records an analytics event and leaves for the story title card or the lab.
class TitleScene : public engine::Layer, public engine::LiveInstance<TitleScene, engine::LiveFrom::MakeLive>
{
public:
    static engine::Scene* createScene();
    static TitleScene* create();

    ~TitleScene() override;

    void onEnterTransitionDidFinish() override;
    void update(float delta) override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event) override;
    virtual bool getTouchFlg() const { return m_touchFlg; }
    virtual void setTouchFlg(bool flag) { m_touchFlg = flag; }

    void setup();

    /// Starts decoding the pictures `setup` loads (the pattern, the title image, the item icon sheet's
    /// picture) on worker threads, so that the title only uploads them. Needs the search paths, the screen
    /// type and the content scale factor set; a picture the title ends up not using is let go there.
    static void prefetchImages();

    /// The voice of a tap at local time `hhmm` (hour x 100 + minute) with story `storyId`: "910" up to story 2,
    /// else 910 or the time-of-day voice, even odds, from the game's random source.
    static std::string tapVoice(int storyId, int hhmm);
    /// The time-of-day voice: 921 from 04:00, 922 from 12:00, 923 from 19:00 until 03:59.
    static int timeVoice(int hhmm);

private:
    /// The pictures `setup` will load, by the names it loads them under.
    static std::vector<std::string> setupImages();
    /// The downloaded item icon sheet's path without its extension.
    static std::string downloadedIconSheetStem();

    engine::LayerColor* m_overlay = nullptr; // child of the layer
    bool m_touchFlg = true;
};
