#pragma once

#include "game/content/Picture.h"
#include "game/content/Sheet.h"

#include <vector>

namespace content
{

/// Every image file the game loads by name (written to sd/ and hd/), particle textures excluded.
std::vector<Picture> imageFiles();

/// Every sprite sheet with its frames and aliases.
std::vector<Sheet> sheets();

} // namespace content
