#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/scene/Layer.h"

#include <random>
#include <string>
#include <vector>

namespace engine
{
class LayerColor;
class Menu;
class MenuItemSprite;
class Sprite;
} // namespace engine

/// The popup that celebrates the first catch of a creature: its large image on a panel of its rarity
/// ("rareLv" 1-4 of the catchable-creature table), the rarity's fanfare, five cry texts drifting over the
/// panel, a share button (screenshot and fixed text; after the tutorial it may earn one random item) and
/// OK, which hands back to the aquarium (`AquariumScene::rareEffectClosed`).
///
/// A rarity outside 1-4 shows rarity 1's panel without fanfare, title or subtitle (logged). One live
/// instance at a time (`getInstance`). Main thread only; the screenshot is written on a worker and its
/// callback acts only while the layer that asked for it is still live.
class RareEffectLayer : public engine::Layer, public engine::LiveInstance<RareEffectLayer, engine::LiveFrom::MakeLive>
{
public:
    /// `data` points to the int id of the catchable creature; null when it is null or the layer fails.
    static RareEffectLayer* create(void* data);

    ~RareEffectLayer() override;

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    virtual bool init(void* data);

    void setup();
    /// One drifting cry label; each starts its successor before it goes. A cry stays inside the window, off the
    /// other cries, the creature, its captions and the buttons; when no such spot turns up it tries again a
    /// little later. Its random numbers come from the layer's own source (`GSUtil::seedFor`), so the cries
    /// never move the game's shared draws.
    void dispEffectFont(int rareLv);
    void tweetTapped();
    void tweetAction(float unused);
    void checkTweetBonus(float dt);
    void popupClosed();
    void okTapped();

    int getCreatureId() const { return m_creatureId; }
    engine::Sprite* getPanel() const { return m_panel; }
    engine::Menu* getMenu() const { return m_menu; }
    engine::LayerColor* getDimLayer() const { return m_dimLayer; }
    engine::MenuItemSprite* getShareButton() const { return m_shareButton; }
    engine::MenuItemSprite* getOkButton() const { return m_okButton; }
    engine::LayerColor* getEffectLayer() const { return m_effectLayer; }
    engine::Sprite* getCreatureImage() const { return m_creatureImage; }

    /// The share text for a creature called `name`.
    static std::string shareText(const std::string& name);

    /// Cry texts a label may take, by rarity (empty outside 1-4).
    static std::string cryText(int rareLv);

    /// Most candidate spots a cry label draws before it waits for room.
    static constexpr int kMaxSpotDraws = 64;

private:
    RareEffectLayer() = default;

    /// The rarity's panel `image` with its title; the title's height on the panel (the panel's top without one).
    float addPanel(const char* image, int rareLv, bool known);
    /// Five cries, each after its own random delay.
    void startCries(int rareLv);
    /// The creature's picture, its rarity captions and the "GET!" line with its `name`, under `titleY`.
    void addCreature(int rareLv, bool known, const std::string& name, float titleY);
    void addButtons();
    /// The dimming layer and, on the first catch after the tutorial, the share-bonus notice.
    void offerBonusNotice();
    void openMessage(int type);
    float cryFloat(float min, float max);
    int cryInt(int min, int max);
    /// A free spot, in the layer's space, for a cry of size `size`; false when none turned up.
    bool findCrySpot(const engine::Size& size, engine::Vec2& spot);
    void shareCaptured(bool succeeded, const std::string& path);

    int m_creatureId = 0;
    engine::Sprite* m_panel = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::LayerColor* m_dimLayer = nullptr;
    engine::MenuItemSprite* m_shareButton = nullptr;
    engine::MenuItemSprite* m_okButton = nullptr;
    engine::LayerColor* m_effectLayer = nullptr;
    engine::Sprite* m_creatureImage = nullptr;
    /// The creature, its captions and the buttons, which the cries keep off: nodes under the layer, alive as long
    /// as it is.
    std::vector<const engine::Node*> m_keptClear;
    unsigned m_generation = 0;
    /// The cries' random numbers, apart from the game's shared draws.
    std::mt19937 m_cryRandom;
};
