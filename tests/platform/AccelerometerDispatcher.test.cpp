/*
 * Tests that AccelerometerDispatcher passes samples to acceleration listeners only while enabled,
 * turns x and y to follow the interface orientation, and is reached through the DeviceProtocol
 * that Device registers. The fixture gives the director a 640x1136 recording view. It adds a
 * listener at fixed priority 1 that copies each delivered sample into `received`. Teardown
 * destroys the dispatcher singleton before removing the listener and ending the director.
 */
#include "engine/platform/AccelerometerDispatcher.h"

#include "engine/core/DeviceProtocol.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerAcceleration.h"

#include "support/GlTest.h"
#include "support/RecordingView.h"

#include <gtest/gtest.h>

#include <vector>

using engine::AccelerometerDispatcher;
using Orientation = AccelerometerDispatcher::Orientation;

namespace
{

// One delivered Acceleration, copied so the test can check it after dispatch.
struct Sample
{
    double x, y, z, timestamp;
};

class AccelerometerDispatcherTest : public test::GlTest
{
protected:
    void SetUp() override
    {
        test::GlTest::SetUp();
        director = engine::Director::getInstance();
        director->setOpenGLView(test::RecordingView::create(640, 1136));
        listener = engine::EventListenerAcceleration::create(
            [this](engine::Acceleration* acc, engine::Event*) {
                received.push_back({acc->x, acc->y, acc->z, acc->timestamp});
            });
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override
    {
        // Each test's getInstance then starts from a fresh dispatcher, which the opening checks
        // rely on (disabled, interval 0.02).
        AccelerometerDispatcher::destroyInstance();
        director->getEventDispatcher()->removeEventListener(listener);
        director->end();
        director->mainLoop();
    }

    engine::Director* director = nullptr;
    engine::EventListenerAcceleration* listener = nullptr;
    std::vector<Sample> received;
};

} // namespace

TEST_F(AccelerometerDispatcherTest, SamplesArriveOnlyWhileEnabled)
{
    AccelerometerDispatcher* dispatcher = AccelerometerDispatcher::getInstance();
    EXPECT_FALSE(dispatcher->isAccelerometerEnabled());
    // Sent while disabled, so the listener must not hear it.
    dispatcher->accelerometer(0.1, 0.2, 0.3, 1.0);
    EXPECT_TRUE(received.empty());

    // Enabling through Device also reaches the dispatcher.
    engine::Device::setAccelerometerEnabled(true);
    dispatcher->accelerometer(0.1, 0.2, -0.9, 2.5);
    engine::Device::setAccelerometerEnabled(false);
    // Dropped again, leaving exactly the one sample sent while enabled.
    dispatcher->accelerometer(0.4, 0.5, 0.6, 3.0);

    ASSERT_EQ(received.size(), 1u);
    EXPECT_DOUBLE_EQ(received[0].x, 0.1);
    EXPECT_DOUBLE_EQ(received[0].y, 0.2);
    EXPECT_DOUBLE_EQ(received[0].z, -0.9);
    // The timestamp goes through unchanged.
    EXPECT_DOUBLE_EQ(received[0].timestamp, 2.5);
}

TEST_F(AccelerometerDispatcherTest, XAndYFollowTheInterfaceOrientation)
{
    struct Case
    {
        Orientation orientation;
        double x, y;
    };
    // The sample is always (x 0.25, y -0.5).
    const Case cases[] = {
        {Orientation::PORTRAIT, 0.25, -0.5},
        {Orientation::PORTRAIT_UPSIDE_DOWN, -0.25, 0.5},
        {Orientation::LANDSCAPE_RIGHT, 0.5, 0.25},
        {Orientation::LANDSCAPE_LEFT, -0.5, -0.25},
    };
    AccelerometerDispatcher* dispatcher = AccelerometerDispatcher::getInstance();
    dispatcher->setAccelerometerEnabled(true);
    // With (0.25, -0.5): PORTRAIT keeps both, upside down negates both, LANDSCAPE_RIGHT gives (-y,
    // x) = (0.5, 0.25), and LANDSCAPE_LEFT gives (y, -x) = (-0.5, -0.25).
    for (const Case& c : cases)
    {
        received.clear();
        dispatcher->setOrientation(c.orientation);
        dispatcher->accelerometer(0.25, -0.5, 1.0, 0.0);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_DOUBLE_EQ(received[0].x, c.x) << static_cast<int>(c.orientation);
        EXPECT_DOUBLE_EQ(received[0].y, c.y) << static_cast<int>(c.orientation);
        // z is never rotated.
        EXPECT_DOUBLE_EQ(received[0].z, 1.0);
    }
}

TEST_F(AccelerometerDispatcherTest, EngineCodeReachesTheDeviceThroughItsSeam)
{
    // Registering makes Device the instance engine code gets from DeviceProtocol.
    engine::Device::registerWithEngine();
    engine::DeviceProtocol* device = engine::DeviceProtocol::getRegisteredInstance();
    ASSERT_NE(device, nullptr);

    AccelerometerDispatcher* dispatcher = AccelerometerDispatcher::getInstance();
    // The default interval, before anything sets it.
    EXPECT_FLOAT_EQ(dispatcher->getAccelerometerInterval(), 0.02f);
    device->setAccelerometerEnabled(true);
    device->setAccelerometerInterval(0.1f);
    // Enabling and the interval set through the protocol both show up on the dispatcher.
    EXPECT_TRUE(dispatcher->isAccelerometerEnabled());
    EXPECT_FLOAT_EQ(dispatcher->getAccelerometerInterval(), 0.1f);

    dispatcher->accelerometer(0, 0, -1, 0);
    // Enabled through the protocol, so this sample is delivered.
    EXPECT_EQ(received.size(), 1u);
}
