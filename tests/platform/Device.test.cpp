/*
 * Tests that Device's DPI follows the screen scale and idiom it is given. It also tests that, once
 * registered, the engine's DeviceProtocol reaches that DPI and renders text into pixel data.
 */
#include "engine/platform/Device.h"

#include "engine/core/DeviceProtocol.h"
#include "engine/core/FontDefinition.h"

#include <gtest/gtest.h>

using engine::Device;

namespace
{

/// Puts back the default screen (a phone of scale 1) after a test.
class DeviceTest : public ::testing::Test
{
protected:
    // The screen is global state, so it is reset here and the next test does not inherit it.
    void TearDown() override { Device::setScreen(1.0f, Device::Idiom::PHONE); }
};

} // namespace

TEST_F(DeviceTest, DpiFollowsTheScreenScaleAndKind)
{
    struct Case
    {
        float scale;
        Device::Idiom idiom;
        int dpi;
    };
    // A phone gives 163 per unit of scale (2 → 326, 3 → 489) and a tablet 132 (2 → 264). OTHER at
    // scale 1 gives 160, and a scale of 0 gives the phone's 163.
    for (const Case& c : {Case{2.0f, Device::Idiom::PHONE, 326}, Case{2.0f, Device::Idiom::TABLET, 264},
                          Case{3.0f, Device::Idiom::PHONE, 489}, Case{1.0f, Device::Idiom::OTHER, 160},
                          Case{0.0f, Device::Idiom::PHONE, 163}})
    {
        Device::setScreen(c.scale, c.idiom);
        EXPECT_EQ(Device::getDPI(), c.dpi) << c.scale;
    }
}

TEST_F(DeviceTest, TheEngineReachesTextDrawingAndDpiThroughTheRegisteredDevice)
{
    Device::registerWithEngine();
    engine::DeviceProtocol* device = engine::DeviceProtocol::getRegisteredInstance();
    ASSERT_NE(device, nullptr);
    Device::setScreen(2.0f, Device::Idiom::TABLET);
    // The DPI set on Device is what the protocol reports.
    EXPECT_EQ(device->getDPI(), 264);

    engine::FontDefinition definition;
    definition.fontName = "DejaVu Sans";
    definition.fontSize = 16;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    const engine::Data data = device->getTextureDataForText("Hi", definition, 0x11, width, height, premultiplied);
    ASSERT_FALSE(data.isNull());
    // Four bytes for each pixel of the reported width and height.
    EXPECT_EQ(data.getSize(), width * height * 4);
    EXPECT_TRUE(premultiplied);
}
