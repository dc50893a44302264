/*
 * Checks the LayerInput helpers that hook touch and key listeners onto a layer. RecordingLayer
 * writes each callback it receives into the fixture's heard vector. The tests drive taps and a
 * back key through the director's event dispatcher, then compare the recorded lines in order.
 */
#include "game/screens/LayerInput.h"

#include "engine/scene/EventKeyboard.h"

#include "ui/UiFixture.h"

#include <string>
#include <vector>

namespace
{

/// A layer that claims every touch and writes down what reaches it.
class RecordingLayer : public engine::Layer
{
public:
    // m_heard must point at a vector that outlives the layer; the fixture's heard member does.
    // autorelease leaves ownership to the scene once addChild runs.
    static RecordingLayer* create(std::vector<std::string>* heard)
    {
        auto* layer = new RecordingLayer();
        layer->m_heard = heard;
        layer->init();
        layer->autorelease();
        return layer;
    }

    // Returning true claims the touch, so the moved and ended events of the same touch come here.
    bool onTouchBegan(engine::Touch*, engine::Event*) override
    {
        m_heard->push_back("layer began");
        return true;
    }
    void onTouchMoved(engine::Touch*, engine::Event*) override { m_heard->push_back("layer moved"); }
    void onTouchEnded(engine::Touch*, engine::Event*) override { m_heard->push_back("layer ended"); }
    void onTouchCancelled(engine::Touch*, engine::Event*) override { m_heard->push_back("layer cancelled"); }
    void onKeyPressed(engine::EventKeyboard::KeyCode, engine::Event*) override { m_heard->push_back("key pressed"); }
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event*) override
    {
        // Only the back key gets its own entry, so tests can tell it from other keys.
        m_heard->push_back(key == engine::EventKeyboard::KeyCode::KEY_BACK ? "back released" : "key released");
    }

private:
    std::vector<std::string>* m_heard = nullptr;
};

class LayerInputTest : public test::UiFixture
{
protected:
    RecordingLayer* addLayer()
    {
        RecordingLayer* layer = RecordingLayer::create(&heard);
        scene->addChild(layer);
        return layer;
    }

    void pressBack()
    {
        // A press and a release are sent straight to the dispatcher, with no frame stepped.
        engine::EventKeyboard pressed(engine::EventKeyboard::KeyCode::KEY_BACK, true);
        engine::EventKeyboard released(engine::EventKeyboard::KeyCode::KEY_BACK, false);
        director->getEventDispatcher()->dispatchEvent(&pressed);
        director->getEventDispatcher()->dispatchEvent(&released);
    }

    std::vector<std::string> heard;
};

// With PassOn both listeners hear began and ended, the layer first each time; with Swallow the
// listener behind hears nothing.
TEST_F(LayerInputTest, SwallowDecidesWhetherTheListenerBelowHearsAClaimedTouch)
{
    struct Case
    {
        LayerInput::Touches touches;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {LayerInput::Touches::PassOn, {"layer began", "began", "layer ended", "ended"}},
        {LayerInput::Touches::Swallow, {"layer began", "layer ended"}},
    };
    for (const Case& c : cases)
    {
        heard.clear();
        engine::Layer* behind = addListenerBehind(&heard);
        RecordingLayer* layer = addLayer();
        LayerInput::listenToTouches(layer, c.touches);
        tap(10, 10);
        EXPECT_EQ(heard, c.expected) << (c.touches == LayerInput::Touches::Swallow ? "swallow" : "pass on");
        layer->removeFromParent();
        behind->removeFromParent();
    }
}

// onTouchCancelled would record a line, yet none is expected, so the touch listener delivers moves
// but not cancels.
TEST_F(LayerInputTest, MovesReachTheLayerButACancelDoesNot)
{
    LayerInput::listenToTouches(addLayer());
    down(10, 10);
    move(20, 20);
    cancel(20, 20);
    EXPECT_EQ(heard, (std::vector<std::string>{"layer began", "layer moved"}));
}

TEST_F(LayerInputTest, OnlyKeyReleasesReachTheLayer)
{
    RecordingLayer* layer = addLayer();
    pressBack();
    // A layer on stage hears no keys until listenToKeys attaches a listener.
    EXPECT_TRUE(heard.empty()) << "no key listener yet";
    LayerInput::listenToKeys(layer);
    pressBack();
    // The press reaches nothing; only the release reaches the layer.
    EXPECT_EQ(heard, (std::vector<std::string>{"back released"}));
}

TEST_F(LayerInputTest, ListenersGoWithTheLayer)
{
    RecordingLayer* layer = addLayer();
    LayerInput::listenToTouches(layer);
    LayerInput::listenToKeys(layer);
    // Once the layer leaves the scene its touch and key listeners hear nothing more.
    layer->removeFromParent();
    tap(10, 10);
    pressBack();
    EXPECT_TRUE(heard.empty());
}

} // namespace
