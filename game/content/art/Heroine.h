#pragma once

#include "game/content/Picture.h"

#include <string>
#include <vector>

namespace content::art
{

/// The heroine's six costume pictures "c_100.png" .. "c_600.png" (all one size) and her profile image.
std::vector<Picture> heroineFiles();

/// Her head and shoulders, `w` x `h`, for the dialogue bubble.
Picture heroinePortrait(const std::string& name, double w, double h);

} // namespace content::art
