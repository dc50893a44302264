#pragma once

#include "game/content/Picture.h"

#include <vector>

namespace content::art
{

/// The encyclopedia sheet's rarity frames: cells "pr_bg_10%d.png", badges "txt_zukan_rare_10%d.png"
/// and titles "txt_rare_10%d.png" for rarity 1-4.
std::vector<Picture> rarityFrames();

} // namespace content::art
