#pragma once

#include "game/content/art/Paint.h"

#include <cairo.h>

namespace content::art
{

/// The eggs of the item list, in the order of their ids 100-104: the free everyday egg (also the one every used egg
/// becomes in the tank), then the blue, golden, rainbow and star eggs.
enum class EggKind
{
    Plain,
    Blue,
    Golden,
    Rainbow,
    Star,
};

/// The egg of item `id` (100 and up; the kinds repeat every five ids).
EggKind eggKindOfItem(int id);

/// Draws an egg of `kind` standing in `box` (its shell fills the box's height, about 0.72 of it wide).
void drawEgg(cairo_t* cr, Box box, EggKind kind);

} // namespace content::art
