#pragma once

#include "game/content/Picture.h"

#include <vector>

namespace content::art
{

/// Full-screen backgrounds, light effects and the title art (image files).
std::vector<Picture> backgroundFiles();

/// The seamless tiles of the UI sheet ("bg_voice.png", "bg_setting.png").
std::vector<Picture> backgroundTiles();

} // namespace content::art
