/*
 * Checks the device table's lookup by profile name or "WxH" key, the design-size arithmetic, and
 * the per-frame resolution setup (policy, asset folder, content scale, screen type, tall flag),
 * each against a table of cases.
 */
#include "app/DeviceProfile.h"

#include <gtest/gtest.h>

using engine::ResolutionPolicy;
using engine::Size;

TEST(DeviceProfile, FoundByNameOrSize)
{
    struct Case
    {
        const char* key;
        int width, height;
        bool tablet;
        float screenScale;
    };
    // A key is either a profile name or the frame size written as "WxH"; both forms must give the
    // same profile.
    const Case cases[] = {
        {"phone", 640, 1136, false, 2},  {"640x1136", 640, 1136, false, 2},   {"phone-960", 640, 960, false, 2},
        {"640x960", 640, 960, false, 2}, {"phone-1334", 750, 1334, false, 2}, {"1242x2208", 1242, 2208, false, 3},
        {"tablet", 1536, 2048, true, 2}, {"1536x2048", 1536, 2048, true, 2},
    };
    for (const Case& c : cases)
    {
        const DeviceProfile* profile = DeviceProfile::find(c.key);
        ASSERT_NE(profile, nullptr) << c.key;
        EXPECT_EQ(profile->frameWidth, c.width) << c.key;
        EXPECT_EQ(profile->frameHeight, c.height) << c.key;
        EXPECT_EQ(profile->tablet, c.tablet) << c.key;
        EXPECT_EQ(profile->screenScale, c.screenScale) << c.key;
    }
    // Matching is exact: wrong case, a size one pixel off, a malformed size, an empty key and a
    // trailing space all find nothing.
    for (const char* unknown : {"", "Phone", "640x1137", "x", "tablet "})
        EXPECT_EQ(DeviceProfile::find(unknown), nullptr) << unknown;
    EXPECT_EQ(DeviceProfile::defaultProfile().name, "phone");
}

TEST(DeviceProfile, DesignSizeTakesTheFramesAspect)
{
    struct Case
    {
        int policy;
        Size visible;
        Size expected;
    };
    // Policy 0 keeps the width 320 and scales the height by the frame's aspect, e.g. 1334 / 750 ×
    // 320 = 569.1733 and 2048 / 1536 × 320 = 426.6667; policy 1 keeps the height 568, so 1536 /
    // 2048 × 568 = 426.
    const Case cases[] = {
        {0, {640, 1136}, {320, 568}},        {0, {750, 1334}, {320, 569.1733f}},
        {0, {1242, 2208}, {320, 568.8889f}}, {0, {768, 1024}, {320, 426.6667f}},
        {0, {1536, 2048}, {320, 426.6667f}}, {0, {320, 568}, {320, 568}}, // same size: unchanged
        {1, {1536, 2048}, {426, 568}},                                    // policy 1 keeps the height
    };
    for (const Case& c : cases)
    {
        // The design size passed in is 320 × 568 for every case; only the policy and the visible
        // size change.
        const Size size = computeDesignSize(c.policy, 320, 568, 1.0f, c.visible);
        EXPECT_NEAR(size.width, c.expected.width, 1e-3f) << c.visible.width << "x" << c.visible.height;
        EXPECT_NEAR(size.height, c.expected.height, 1e-3f) << c.visible.width << "x" << c.visible.height;
    }
}

TEST(DeviceProfile, FrameDecidesDesignFolderAndScale)
{
    struct Case
    {
        Size frame;
        bool tablet;
        Size design;
        ResolutionPolicy policy;
        const char* folder;
        float contentScale;
        int screenType;
        bool tall;
    };
    // Phones get SHOW_ALL with the aspect-widened design; the tablet rows get EXACT_FIT on 320 ×
    // 427 whatever their frame, both in "hd" at scale 2.
    const Case cases[] = {
        {{320, 480}, false, {320, 480}, ResolutionPolicy::SHOW_ALL, "sd", 1, 0, false},
        {{640, 960}, false, {320, 480}, ResolutionPolicy::SHOW_ALL, "hd", 2, 4, false},
        {{640, 1136}, false, {320, 568}, ResolutionPolicy::SHOW_ALL, "hd", 2, 5, true},
        {{750, 1334}, false, {320, 569.1733f}, ResolutionPolicy::SHOW_ALL, "hd", 2, 5, true},
        {{1242, 2208}, false, {320, 568.8889f}, ResolutionPolicy::SHOW_ALL, "hd", 2, 5, true},
        {{768, 1024}, true, {320, 427}, ResolutionPolicy::EXACT_FIT, "hd", 2, 4, false},
        {{1536, 2048}, true, {320, 427}, ResolutionPolicy::EXACT_FIT, "hd", 2, 4, false},
        // Between the sizes: the widened design, no folder, no scale.
        {{600, 800}, false, {320, 426.6667f}, ResolutionPolicy::SHOW_ALL, "", 1, 0, false},
    };
    for (const Case& c : cases)
    {
        const ResolutionSetup setup = ResolutionSetup::forFrame(c.frame, c.tablet);
        // Labels any failed expectation with the frame (and " tablet"), since the cases share one
        // loop.
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height << (c.tablet ? " tablet" : ""));
        EXPECT_NEAR(setup.designSize.width, c.design.width, 1e-3f);
        EXPECT_NEAR(setup.designSize.height, c.design.height, 1e-3f);
        EXPECT_EQ(setup.policy, c.policy);
        EXPECT_EQ(setup.folder, c.folder);
        EXPECT_EQ(setup.contentScale, c.contentScale);
        EXPECT_EQ(setup.screenType, c.screenType);
        EXPECT_EQ(setup.tallScreen, c.tall);
    }
}
