/*
 * Lists the device profiles a play can pretend to be, finds one by name or by frame size, and
 * turns a frame size into the game's layout. forFrame starts from computeDesignSize's stretch of a
 * 320x568 design to the frame's aspect ratio, then overrides it by frame height.
 */
#include "app/DeviceProfile.h"

#include <cstdlib>

const std::vector<DeviceProfile>& DeviceProfile::all()
{
    // Built once, on the first call. The first entry is the default, and entries without a fifth
    // value keep a screen scale of 2.
    static const std::vector<DeviceProfile> profiles = {
        {"phone", 640, 1136, false},
        {"phone-960", 640, 960, false},
        {"phone-1334", 750, 1334, false},
        {"phone-2208", 1242, 2208, false, 3.0f},
        {"tablet", 1536, 2048, true},
        {"phone-480", 320, 480, false, 1.0f},
        {"tablet-1024", 768, 1024, true, 1.0f},
    };
    return profiles;
}

const DeviceProfile& DeviceProfile::defaultProfile()
{
    return all().front();
}

const DeviceProfile* DeviceProfile::find(const std::string& nameOrSize)
{
    for (const DeviceProfile& profile : all())
    {
        // Compared as text "WIDTHxHEIGHT", such as "750x1334"; the first profile in list order
        // that matches wins.
        const std::string size = std::to_string(profile.frameWidth) + "x" + std::to_string(profile.frameHeight);
        if (nameOrSize == profile.name || nameOrSize == size)
            return &profile;
    }
    return nullptr;
}

engine::Size computeDesignSize(int policy, float width, float height, float scale, const engine::Size& visible)
{
    float designWidth = width * scale;
    float designHeight = height * scale;
    const int dx = std::abs(static_cast<int>(visible.width) - static_cast<int>(width));
    const int dy = std::abs(static_cast<int>(visible.height) - static_cast<int>(height));
    // Only a frame of exactly width by height, after truncation to int, keeps the scaled size
    // unchanged.
    if (dx == 0 && dy == 0)
        return engine::Size(designWidth, designHeight);
    if (policy == 1)
    {
        const float ratio = visible.height / designHeight;
        designWidth =
            designWidth + static_cast<float>(dx) / ratio - (static_cast<float>(dy) / ratio) * (width / height);
    }
    else
    {
        // Keeping the width, 320x568 on a 640x960 frame gives dx 320, dy 392 and ratio 2, so the
        // height is 568 + 196 - 160 * 1.775 = 480.
        const float ratio = visible.width / designWidth;
        designHeight =
            designHeight + static_cast<float>(dy) / ratio - (static_cast<float>(dx) / ratio) * (height / width);
    }
    return engine::Size(designWidth, designHeight);
}

ResolutionSetup ResolutionSetup::forFrame(const engine::Size& frame, bool tablet)
{
    ResolutionSetup setup;
    setup.designSize = computeDesignSize(0, 320.0f, 568.0f, 1.0f, frame);
    setup.policy = engine::ResolutionPolicy::SHOW_ALL;

    const float height = frame.height;
    // A 480-high frame gets sd and 320x480. Other frames under 960 keep the computed size, no
    // folder, scale 1 and screen type 0.
    if (height == 480.0f)
    {
        setup.designSize = engine::Size(320, 480);
        setup.folder = "sd";
    }
    else if (height >= 960.0f)
    {
        setup.folder = "hd";
        if (tablet)
        {
            setup.designSize = engine::Size(320, 427);
            setup.policy = engine::ResolutionPolicy::EXACT_FIT;
            setup.screenType = 4;
        }
        else
        {
            setup.screenType = 5;
            // These heights keep the stretched design size, such as 320x568 for 640x1136. Other
            // phone heights of 960 or more get 320x480 and type 4.
            if (height == 1136.0f || height == 1334.0f || height == 2208.0f)
            {
                setup.tallScreen = true;
            }
            else
            {
                setup.designSize = engine::Size(320, 480);
                setup.screenType = 4;
            }
        }
        setup.contentScale = 2.0f;
    }
    return setup;
}
