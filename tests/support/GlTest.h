#pragma once

#include "engine/core/Color4B.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace test
{

/// Fixture giving each test a current GL ES 2 context on an off-screen
/// surface (EGL pbuffer, RGBA8 / D24 / S8) of kWidth x kHeight pixels.
/// The context is shared by the tests of one process; each test starts with
/// the viewport over the whole surface and the surface cleared to
/// transparent black.
class GlTest : public ::testing::Test
{
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

protected:
    void SetUp() override;

    /// The pixel at (x, y), y counted from the bottom row as GL does.
    static engine::Color4B readPixel(int x, int y);
    /// Every pixel, bottom row first, RGBA.
    static std::vector<uint8_t> readPixels();
};

} // namespace test
