#pragma once

#include "game/content/Picture.h"

#include <string>
#include <utility>
#include <vector>

namespace content
{

/// A sprite sheet: one texture page and its property list.
struct Sheet
{
    /// "UI.plist"
    std::string plist;
    /// "UI.png"
    std::string texture;
    std::vector<Picture> frames;
    /// Extra names for frames: (alias, frame name).
    std::vector<std::pair<std::string, std::string>> aliases;
};

} // namespace content
