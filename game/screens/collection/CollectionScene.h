#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/Layer.h"

namespace engine
{
class Menu;
class Scene;
} // namespace engine

/// The collection hub behind the footer's third tab: three buttons that slide in from the right and lead
/// to the heroine gallery (tag 100), the story list (200) and the creature encyclopedia (300). It keeps no
/// data. One hub is live at a time (`getInstance`), so the footer can ignore its own tab here. Main thread
/// only.
class CollectionScene : public engine::Layer, public engine::LiveInstance<CollectionScene, engine::LiveFrom::MakeLive>
{
public:
    static constexpr int kHeroineTag = 100;
    static constexpr int kStoryTag = 200;
    static constexpr int kZukanTag = 300;

    /// A new scene holding a new hub, which becomes the live one.
    static engine::Scene* createScene();
    static CollectionScene* create();

    ~CollectionScene() override;

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    /// The menu of the three buttons, in their order.
    engine::Menu* getEntryMenu() const { return m_entryMenu; }

    /// The buttons' shared body: the screen of the tapped item's tag.
    void entryTapped(engine::Ref* sender);

private:
    CollectionScene() = default;

    void setup();

    engine::Menu* m_entryMenu = nullptr;
    bool m_leaving = false;
};
