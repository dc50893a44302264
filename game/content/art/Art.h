#pragma once

#include "game/content/Picture.h"
#include "game/content/Sheet.h"

#include <string>
#include <vector>

namespace content
{

/// Every image file the game loads by name (written to sd/ and hd/), particle textures excluded.
std::vector<Picture> imageFiles();

/// Every sprite sheet with its frames and aliases.
std::vector<Sheet> sheets();

/// Image files whose width and height are pixels in every folder, not points: the scroll bar the
/// code cuts by pixel insets. Render them at scale 1 for both sd/ and hd/.
std::vector<std::string> pixelSizedImages();

} // namespace content
