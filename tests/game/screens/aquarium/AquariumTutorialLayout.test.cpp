#include "game/screens/aquarium/AquariumTutorialLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using Layout = AquariumTutorialLayout;

/// The aquarium's numbers on a screen `height` points high: a 120-point bubble under a title row ending 70
/// points from the top, the item button's top at 153, an 80-point creature at the centre, catchable creatures
/// reaching 47 below and 37 above their centres, placed between 264 and `height` - 114.
Layout::Input tank(float height)
{
    Layout::Input in;
    in.bubbleHeight = 120.0f;
    in.homeY = height - 25.0f - 120.0f;
    in.floor = 153.0f;
    in.ceiling = height - 70.0f;
    in.centreTop = 0.5f * height + 46.0f;
    in.catchBelow = 47.0f;
    in.catchAbove = 37.0f;
    in.catchLow = 264.0f;
    in.catchHigh = height - 114.0f;
    return in;
}

float bubbleBottom(const Layout::Result& out, const Layout::Input& in)
{
    return out.bubbleY - 0.5f * out.bubbleScale * in.bubbleHeight;
}

float bubbleTop(const Layout::Result& out, const Layout::Input& in)
{
    return out.bubbleY + 0.5f * out.bubbleScale * in.bubbleHeight;
}

} // namespace

TEST(AquariumTutorialLayout, KeepsTheBubbleAtHomeWhereItCoversNothing)
{
    const Layout::Input in = tank(568.0f);
    const Layout::Result out = Layout::compute(in);
    EXPECT_FLOAT_EQ(out.bubbleY, in.homeY);
    EXPECT_FLOAT_EQ(out.bubbleScale, 1.0f);
    // The creatures keep their own lowest place and stay under the bubble.
    EXPECT_FLOAT_EQ(out.catchLow, 264.0f);
    EXPECT_FLOAT_EQ(out.catchHigh, in.homeY - 60.0f - Layout::kGap - in.catchAbove);
}

struct HeightCase
{
    const char* name;
    float height;
    float centreTop; // 0: the tank's own
    float scale;     // expected, 0: any
    float catchLow;  // expected
};

class AquariumTutorialLayoutCases : public ::testing::TestWithParam<HeightCase>
{
};

TEST_P(AquariumTutorialLayoutCases, MovesOnlyAsFarAsItMust)
{
    const HeightCase& c = GetParam();
    Layout::Input in = tank(c.height);
    if (c.centreTop > 0.0f)
        in.centreTop = c.centreTop;
    const Layout::Result out = Layout::compute(in);
    if (c.scale > 0.0f)
    {
        EXPECT_NEAR(out.bubbleScale, c.scale, 0.001f);
    }
    EXPECT_NEAR(out.catchLow, c.catchLow, 0.001f);
    EXPECT_LE(bubbleTop(out, in), in.ceiling - Layout::kGap + 0.001f);
}

const HeightCase kCases[] = {
    // The bubble rises clear of the creature at the centre and only just fits under the title row; the creatures'
    // own range is under it, so they may come down to just over the item button.
    {"RisesClearOfTheCentre", 480.0f, 0.0f, (406.0f - 290.0f) / 120.0f, 153.0f + 4.0f + 47.0f},
    // Rising alone does not clear it: it shrinks between the creature and the title row.
    {"ShrinksBetweenTheCentreAndTheTitleRow", 427.0f, 0.0f, (353.0f - 263.5f) / 120.0f, 204.0f},
    // Clear of the creature, it would leave the catchable creatures too thin a band: it shrinks further.
    {"ShrinksToLeaveTheCreaturesABand", 427.0f, 250.0f,
     (353.0f - (204.0f + Layout::kLeastBand + 37.0f + 4.0f)) / 120.0f, 204.0f},
    // A creature reaching almost to the title row: the bubble keeps its least scale under the title row.
    {"KeepsItsLeastScale", 568.0f, 480.0f, Layout::kLeastScale, 264.0f},
};

INSTANTIATE_TEST_SUITE_P(Heights, AquariumTutorialLayoutCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeightCase>& c) { return c.param.name; });

// From the shortest screen to the tallest, the bubble stays under the title row and clear of the centre creature,
// and the catchable creatures stay between the item button and the bubble with room to spread.
TEST(AquariumTutorialLayout, NeverCoversTheTutorialsCreaturesOnAnyHeight)
{
    for (float height = 420.0f; height <= 740.0f; height += 1.0f)
    {
        SCOPED_TRACE(height);
        const Layout::Input in = tank(height);
        const Layout::Result out = Layout::compute(in);
        EXPECT_GE(out.bubbleScale, Layout::kLeastScale);
        EXPECT_LE(out.bubbleScale, 1.0f);
        EXPECT_LE(bubbleTop(out, in), in.ceiling - Layout::kGap + 0.001f);
        EXPECT_GE(bubbleBottom(out, in), in.centreTop + Layout::kGap - 0.001f);
        EXPECT_LE(out.catchHigh + in.catchAbove + Layout::kGap, bubbleBottom(out, in) + 0.001f);
        EXPECT_GE(out.catchLow - in.catchBelow, in.floor + Layout::kGap - 0.001f);
        EXPECT_GE(out.catchHigh - out.catchLow, Layout::kLeastBand - 0.001f);
        EXPECT_GE(out.catchLow, std::min(in.catchLow, in.floor + Layout::kGap + in.catchBelow) - 0.001f);
        EXPECT_LE(out.catchHigh, in.catchHigh + 0.001f);
    }
}

TEST(AquariumTutorialLayout, AZeroHeightBubbleOrAnUpsideDownScreenGivesAnOrderedBand)
{
    Layout::Input in = tank(300.0f);
    in.bubbleHeight = 0.0f;
    Layout::Result out = Layout::compute(in);
    EXPECT_LE(out.catchLow, out.catchHigh);
    EXPECT_GE(out.bubbleScale, Layout::kLeastScale);

    in = tank(568.0f);
    in.ceiling = 100.0f; // below the floor
    out = Layout::compute(in);
    EXPECT_LE(out.catchLow, out.catchHigh);
    EXPECT_GE(out.bubbleScale, Layout::kLeastScale);
    EXPECT_LE(out.bubbleScale, 1.0f);
}
