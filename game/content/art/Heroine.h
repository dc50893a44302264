#pragma once

#include "game/content/Picture.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace content::art
{

/// The heroine's six costume pictures "c_100.png" .. "c_600.png" (all one size) and her profile image.
std::vector<Picture> heroineFiles();

/// Draws her in costume `costume` (1-6) on her pictures' 670 x 1000 point canvas, centred on x = 335, head at the
/// top, feet at the bottom.
void drawHeroine(cairo_t* cr, int costume);

/// Her head and shoulders, `w` x `h`, for the dialogue bubble.
Picture heroinePortrait(const std::string& name, double w, double h);

} // namespace content::art
