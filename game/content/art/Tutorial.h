#pragma once

#include "game/content/Picture.h"

#include <vector>

namespace content::art
{

/// The tutorial sheet: rings "img_circle01" .. "img_circle06" and the pointing hand "img_hand01".
std::vector<Picture> tutorialFrames();

} // namespace content::art
