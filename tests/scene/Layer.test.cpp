/*
 * Tests Layer's default geometry, how it builds, rebuilds and drops its touch, keyboard and
 * acceleration listeners as their switches change, and which accelerometer calls reach the device.
 * LayerTest installs a 320x480 fake view and registers a RecordingDevice for every test, then
 * unregisters it in TearDown before the scene fixture's own teardown runs.
 */
#include "engine/scene/Layer.h"

#include "engine/core/DeviceProtocol.h"
#include "engine/scene/EventListenerTouchAllAtOnce.h"
#include "engine/scene/EventListenerTouchOneByOne.h"

#include "SceneFixture.h"
#include "support/MathPrinters.h"

using engine::Layer;

namespace
{

// Records every accelerometer call forwarded to it, in order, so tests can check both what was
// sent and that repeated calls were not.
class RecordingDevice : public engine::DeviceProtocol
{
public:
    void setAccelerometerEnabled(bool isEnabled) override { enabled.push_back(isEnabled); }
    void setAccelerometerInterval(float interval) override { intervals.push_back(interval); }

    std::vector<bool> enabled;
    std::vector<float> intervals;
};

class LayerTest : public test::SceneFixture
{
protected:
    void SetUp() override
    {
        test::SceneFixture::SetUp();
        view = test::FakeView::install(director, 320, 480);
        engine::DeviceProtocol::registerInstance(&device);
    }
    void TearDown() override
    {
        // Unregistered before anything else, so nothing reaches this fixture's device after the
        // fixture is gone.
        engine::DeviceProtocol::registerInstance(nullptr);
        test::SceneFixture::TearDown();
    }

    test::FakeView* view = nullptr;
    RecordingDevice device;
};

TEST_F(LayerTest, CoversTheWindowFromItsCorner)
{
    Layer* layer = Layer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize(), engine::Size(320, 480));
    // The anchor is centred but ignored for position, so the bounding box starts at the origin and
    // matches the window.
    EXPECT_EQ(layer->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getBoundingBox(), engine::Rect(0, 0, 320, 480));
    layer->setTag(7);
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = 7>");
}

TEST_F(LayerTest, TouchModeAndSwallowingRebuildTheListener)
{
    Layer* layer = Layer::create();
    layer->setTouchEnabled(true);
    // Enabling touches in the default mode gives an all-at-once listener.
    EXPECT_NE(dynamic_cast<engine::EventListenerTouchAllAtOnce*>(layer->getTouchListener()), nullptr);
    layer->setTouchEnabled(true); // nothing new
    engine::EventListener* first = layer->getTouchListener();
    EXPECT_EQ(layer->getTouchListener(), first);

    // Changing the mode while enabled replaces the listener, and the new one-by-one listener
    // swallows touches by default.
    layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    auto* oneByOne = dynamic_cast<engine::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_TRUE(oneByOne->isSwallowTouches());

    // Changing swallowing rebuilds the listener, so it is fetched again.
    layer->setSwallowsTouches(false);
    oneByOne = dynamic_cast<engine::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_FALSE(oneByOne->isSwallowTouches());

    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    // While off, a new mode only waits for the next enabling.
    layer->setTouchMode(Layer::TouchMode::ALL_AT_ONCE);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
}

TEST_F(LayerTest, KeyboardSwitch)
{
    Layer* layer = Layer::create();
    layer->setKeyboardEnabled(true);
    EXPECT_TRUE(layer->isKeyboardEnabledAlias());
    EXPECT_NE(layer->getKeyboardListener(), nullptr);
    layer->setKeyboardEnabledAlias(false);
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);
}

TEST_F(LayerTest, AccelerometerGoesThroughTheDeviceAndTheIntervalOnlyWhileRunning)
{
    engine::Scene* scene = engine::Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);

    layer->setAccelerometerEnabled(true);
    // The repeated enable is not forwarded again.
    layer->setAccelerometerEnabled(true);
    EXPECT_EQ(device.enabled, std::vector<bool>{true});
    EXPECT_NE(layer->getAccelerationListener(), nullptr);

    layer->setAccelerometerInterval(0.5); // not running: dropped, not remembered
    EXPECT_TRUE(device.intervals.empty());

    director->runWithScene(scene);
    frame();
    ASSERT_TRUE(layer->isRunning());
    // Now that the layer is running, the interval reaches the device.
    layer->setAccelerometerInterval(0.25);
    EXPECT_EQ(device.intervals, std::vector<float>{0.25f});

    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(device.enabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(layer->getAccelerationListener(), nullptr);
    // After disabling, intervals are not forwarded even though the layer is still running.
    layer->setAccelerometerInterval(0.1);
    EXPECT_EQ(device.intervals.size(), 1u);
}

// The check is AddressSanitizer's: switching off a listener the dispatcher already freed is a use after free.
TEST_F(LayerTest, ListenersSurviveADispatcherThatDroppedThem)
{
    Layer* layer = Layer::create();
    engine::RefPtr<Layer> layerRef(layer);
    layer->setKeyboardEnabled(true);
    layer->setTouchEnabled(true);
    dispatcher->removeAllEventListeners();
    // The layer still holds its listeners; switching off must not reach freed memory.
    layer->setKeyboardEnabled(false);
    layer->setTouchEnabled(false);
    // Releases the test's reference before the fixture tears down.
    layerRef = nullptr;
}

} // namespace
