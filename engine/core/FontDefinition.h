#pragma once

#include "engine/core/Color3B.h"
#include "engine/core/Size.h"

#include <cstdint>
#include <string>

namespace engine
{

enum class TextHAlignment
{
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

enum class TextVAlignment
{
    TOP = 0,
    CENTER = 1,
    BOTTOM = 2,
};

struct FontShadow
{
    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;
};

struct FontStroke
{
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B::BLACK;
    uint8_t strokeAlpha = 255;
    /// Pixels once scaled by the texture (points in a label's definition).
    float strokeSize = 0.0f;
};

/// How a system-font text is drawn: what a label hands to the texture, and the texture (scaled to pixels) to
/// the device's text renderer.
struct FontDefinition
{
    /// A bare name, a font file stem or a path with an extension (reduced to its stem).
    std::string fontName;
    int32_t fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    /// The text box; 0 on a side leaves that side to the text.
    Size dimensions;
    Color3B fontFillColor = Color3B::WHITE;
    uint8_t fontAlpha = 255;
    /// Never drawn by the text renderer; a label draws its shadow as a second sprite.
    FontShadow shadow;
    FontStroke stroke;
};

} // namespace engine
