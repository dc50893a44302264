#pragma once

#include "engine/core/Size.h"
#include "engine/scene/GLView.h"

#include <string>
#include <vector>

/// A device the game can pretend to run on: its screen in pixels (portrait),
/// whether it is a tablet and its pixels per point, which the frame alone
/// does not tell.
struct DeviceProfile
{
    std::string name;
    int frameWidth = 0;
    int frameHeight = 0;
    bool tablet = false;
    float screenScale = 2.0f;

    /// Every known profile; the first is the default (a 640x1136 phone).
    static const std::vector<DeviceProfile>& all();
    static const DeviceProfile& defaultProfile();
    /// By name ("phone", "tablet", ...) or by size ("750x1334"); null when
    /// no profile matches.
    static const DeviceProfile* find(const std::string& nameOrSize);
};

/// What a frame size makes of the game's layout: design resolution and
/// policy, the resource folder, the content scale factor, the screen type
/// and the tall-screen flag the game records.
struct ResolutionSetup
{
    engine::Size designSize;
    engine::ResolutionPolicy policy = engine::ResolutionPolicy::SHOW_ALL;
    /// "sd", "hd", or empty when no folder applies.
    std::string folder;
    float contentScale = 1.0f;
    /// 4 or 5; 0 when the screen type keeps its initial value.
    int screenType = 0;
    bool tallScreen = false;

    /// The setup for a frame of `frame` pixels.
    static ResolutionSetup forFrame(const engine::Size& frame, bool tablet);
};

/// A design size of width x height (times scale) widened to the aspect ratio
/// of the visible size `visible` (pixels). Policy 1 keeps the height, any
/// other keeps the width. Single precision throughout.
engine::Size computeDesignSize(int policy, float width, float height, float scale, const engine::Size& visible);
