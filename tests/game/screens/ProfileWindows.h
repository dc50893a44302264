#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace test
{

/// The design window of each kind of device the game runs on (all 320 points wide), and whether it is a tablet.
struct ProfileWindow
{
    const char* name;
    float height;
    bool tablet;

    static constexpr float kWidth = 320.0f;
    /// The game's tall-screen flag: the phone whose window is taller than the small phone's.
    bool tall() const { return height > 480.0f; }
};

inline void PrintTo(const ProfileWindow& window, std::ostream* out)
{
    *out << window.name;
}

inline const ProfileWindow kProfileWindows[] = {
    {"SmallPhone", 480.0f, false},
    {"Phone", 568.0f, false},
    {"Tablet", 427.0f, true},
};

/// A test name for the profile of `info`.
inline std::string profileName(const ::testing::TestParamInfo<ProfileWindow>& info)
{
    return info.param.name;
}

} // namespace test
