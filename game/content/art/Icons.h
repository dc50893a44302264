#pragma once

#include "game/content/art/Palette.h"

#include <cairo.h>

namespace content::art
{

/// Small symbols drawn centred on (x, y) within a square of side `s`, filled with `c` and outlined
/// a little darker.
enum class Icon
{
    Heart,
    Flask,
    Book,
    Bag,
    Gear,
    Speaker,
    Lock,
    Play,
    Pause,
    Zoom,
    Gift,
    Clipboard,
    Clapper,
    Share,
    Coin,
    Cross,
    Check,
    Star,
    Hourglass,
    Person,
    Tank,
    ArrowLeft,
    ArrowRight,
    ArrowDown,
};

void drawIcon(cairo_t* cr, Icon icon, double x, double y, double s, Rgb c);

} // namespace content::art
