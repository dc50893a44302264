#pragma once

#include "engine/scene/Layer.h"

namespace engine
{
class LayerColor;
class Menu;
class Node;
} // namespace engine

/// The celebration over the level-up screen after a level-up, or over the
/// shop after an aquarium was bought: the aquarium's picture, a line naming
/// it and an OK button that hands the closing back to the opener. It asks
/// which opener is live: the level-up screen first, then the shop.
class AquariumLevelupLayer : public engine::Layer
{
public:
    /// What the popup needs of the shop while the shop is on stage.
    class Shop
    {
    public:
        virtual ~Shop() = default;
        /// The aquarium just bought.
        virtual int getSelectId() = 0;
        virtual void popupClosed() = 0;
    };
    /// The live shop (not owned; null when none is on stage).
    static void setLiveShop(Shop* shop);

    /// `openerTitle`: the title of the screen that opens it, under which the caption stands (null: no caption;
    /// borrowed for the call only).
    static AquariumLevelupLayer* create(const engine::Node* openerTitle = nullptr);

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    void setup(const engine::Node* openerTitle);
    void closeTapped();

    engine::LayerColor* getBaseLayer() const { return m_baseLayer; }
    engine::Menu* getOkMenu() const { return m_okMenu; }

private:
    engine::LayerColor* m_baseLayer = nullptr;
    engine::Menu* m_okMenu = nullptr;
};
