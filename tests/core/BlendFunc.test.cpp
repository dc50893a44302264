/*
 * Pins each named BlendFunc to its source and destination factors and checks that the default
 * equals DISABLE. It also checks that == and < compare by value, with < a strict order.
 */
#include "engine/core/BlendFunc.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

TEST(BlendFunc, NamedPairsHoldTheGlFactors)
{
    constexpr uint32_t one = 1, zero = 0, srcAlpha = 0x0302, oneMinusSrcAlpha = 0x0303;
    EXPECT_EQ(engine::BlendFunc::DISABLE, (engine::BlendFunc{one, zero}));
    EXPECT_EQ(engine::BlendFunc::ALPHA_PREMULTIPLIED, (engine::BlendFunc{one, oneMinusSrcAlpha}));
    EXPECT_EQ(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED, (engine::BlendFunc{srcAlpha, oneMinusSrcAlpha}));
    EXPECT_EQ(engine::BlendFunc::ADDITIVE, (engine::BlendFunc{srcAlpha, one}));
    EXPECT_EQ(engine::BlendFunc(), engine::BlendFunc::DISABLE);
    EXPECT_NE(engine::BlendFunc::ADDITIVE, engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // Consistent with comparing the source factor first: 1 is below 0x0302 for the sources,
    // whereas the destination factors would sort the other way.
    EXPECT_LT(engine::BlendFunc::ALPHA_PREMULTIPLIED, engine::BlendFunc::ADDITIVE);
    EXPECT_FALSE(engine::BlendFunc::ADDITIVE < engine::BlendFunc::ADDITIVE);
}
