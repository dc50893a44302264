#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"

#include "game/screens/ScreenBands.h"

namespace engine
{
class Menu;
class Sprite;
} // namespace engine

class ItemStockInfoDM;

/// The small panel presenting one item of the item table (name, description, picture) with a single
/// "use" button, opened by the aquarium's tutorial. While it is up its listener claims and swallows every
/// touch, so nothing beneath it is reached. In the tutorial the use button disables itself and hands
/// control back to the live aquarium, which removes the popup. Main thread only.
class ItemUseLayer : public engine::Layer
{
public:
    /// `data` points to an int item number (the item table's "shop_id"); null when it is null or init fails.
    static ItemUseLayer* create(void* data);

    ~ItemUseLayer() override;

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    /// Over a screen with a footer, raises the panel where its foot would reach the footer's bar.
    void onEnter() override;
    /// The bands of the screen it opens over, handed before it enters.
    void setHostBands(const ScreenBands& bands) { m_hostBands = bands; }
    virtual bool init(void* data);
    virtual int getItemId() const { return m_itemId; }
    virtual void setItemId(int itemId) { m_itemId = itemId; }
    /// Not used by the popup itself; not retained.
    virtual engine::Node* getUserNode() const { return m_userNode; }
    virtual void setUserNode(engine::Node* node) { m_userNode = node; }

    /// The use button's callback.
    void yesTapped(engine::Ref* sender);

    engine::Sprite* getBgSprite() const { return m_bgSprite; }
    engine::Menu* getUseMenu() const { return m_useMenu; }

protected:
    ItemUseLayer() = default;

private:
    void setup();

    engine::Sprite* m_bgSprite = nullptr; // child of this layer
    engine::Menu* m_useMenu = nullptr;    // child of the panel
    engine::RefPtr<ItemStockInfoDM> m_itemStockInfoDM;
    int m_itemId = 0;
    engine::Node* m_userNode = nullptr;
    ScreenBands m_hostBands;
};
