#pragma once

#include "game/content/Picture.h"

#include <vector>

namespace content::art
{

/// The item sheet: "item_icon_%d" for every item, "shop_icon%d" for every item sold (101-299), the
/// aquariums "shop_icon301".."shop_icon303" and the gold packs "shop_icon400".."shop_icon404".
std::vector<Picture> itemIconFrames();

} // namespace content::art
