// The screens draw their system-font labels through the platform's device, which the game registers as it starts:
// the screen tests register it once for the whole program, as the game does.
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

namespace
{

class PlatformDeviceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { engine::Device::registerWithEngine(); }
};

[[maybe_unused]] ::testing::Environment* const kPlatformDevice =
    ::testing::AddGlobalTestEnvironment(new PlatformDeviceEnvironment);

} // namespace
