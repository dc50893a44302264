#pragma once

#include "engine/core/Size.h"

#include "game/data/GSUtilIOS.h"
#include "game/screens/ProfileWindows.h"

#include <gtest/gtest.h>

namespace test
{

/// A screen fixture `Base` (one with a virtual `viewSize()`) on the window of each kind of device, the device
/// answering whether it is a tablet as that kind does.
template <class Base> class OnProfileWindow : public Base, public ::testing::WithParamInterface<ProfileWindow>
{
protected:
    engine::Size viewSize() const override { return engine::Size(ProfileWindow::kWidth, this->GetParam().height); }

    void SetUp() override
    {
        GSUtilIOS::setPadQuery([pad = this->GetParam().tablet] { return pad; });
        Base::SetUp();
    }

    void TearDown() override
    {
        Base::TearDown();
        GSUtilIOS::setPadQuery(nullptr);
    }
};

} // namespace test
