#pragma once

#include "game/content/art/Paint.h"
#include "game/content/art/TextFace.h"

#include <string>

namespace content::art
{

struct TextStyle
{
    double size = 14;
    FontWeight weight = FontWeight::Bold;
    Rgb fill = palette::white;
    /// When set, the fill runs from `fill` at the top of the glyphs to this at their foot.
    bool gradient = false;
    Rgb fillBottom = palette::white;
    /// Outline drawn under the fill; none when the width is 0.
    Rgb outline = palette::ink;
    double outlineWidth = 0;
    double alpha = 1;
    /// Shrinks the text to fit this width when it is positive.
    double maxWidth = 0;
};

/// Draws `text` centred on (cx, cy) by its ink. Throws ArtError when the face lacks a glyph of it.
void drawText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& style);

/// Convenience style: white text with a coloured outline.
TextStyle outlined(double size, Rgb outline, double outlineWidth = 3, Rgb fill = palette::white);

struct PanelStyle
{
    Rgb base = palette::cream;
    double radius = 12;
    double rim = 2;
    double alpha = 1;
    /// A lighter inset field for content, inset by this much (0: none).
    double field = 0;
    Rgb fieldColour = palette::white;
};

PanelStyle panelStyle(Rgb base, double radius, double field = 0, Rgb fieldColour = palette::white, double alpha = 1);

/// A rounded panel: a soft vertical gradient, a darker rim and a light highlight along the top.
void panel(cairo_t* cr, Box b, const PanelStyle& style);

/// A pill button with a word in its middle (text may be empty).
void pillButton(cairo_t* cr, Box b, Rgb base, const std::string& text, double textSize = 0);

/// A round glossy button (for icons).
void roundButton(cairo_t* cr, double x, double y, double r, Rgb base);

/// A title ribbon: a band with folded tails and the title on it.
void ribbon(cairo_t* cr, Box b, Rgb base, const std::string& text, double textSize = 0);

/// A pressed look: the same panel a little darker and lower.
Rgb pressed(Rgb c);

} // namespace content::art
