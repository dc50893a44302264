#pragma once

#include "game/content/Picture.h"

#include <cairo.h>

#include <vector>

namespace content::art
{

/// Draws creature `id` (0-39) in a 160 x 160 point box at the origin: one of eight body plans, a
/// colour variant, and its rarity's rim and sparkles.
void drawCreature(cairo_t* cr, int id);

/// The 40 big pictures "big/cb_1%02d.png" (image files).
std::vector<Picture> creatureFiles();

/// The creature sheet: growth stages "c_100.png" .. "c_104.png" and catchables "cb_100" .. "cb_139".
std::vector<Picture> creatureSheetFrames();

/// Encyclopedia thumbnails "cb_frame_100" .. "cb_frame_139".
std::vector<Picture> creatureThumbnails();

} // namespace content::art
