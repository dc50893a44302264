#pragma once

#include <cairo.h>

#include <functional>
#include <string>

namespace content
{

/// One picture of the game, sized in points and drawn as vector code once per folder (sd at scale 1, hd at 2).
struct Picture
{
    /// File path under sd/ and hd/ ("big/cb_100.png") for image files, or the frame name for sheet frames.
    std::string name;
    /// Size in points; pixels are points x the folder's scale.
    double width = 0;
    double height = 0;
    /// Draws in points: the context arrives scaled, origin at the top left, cleared to transparent.
    std::function<void(cairo_t*)> draw;
    /// Tiles and progress-bar frames keep their whole rectangle: never trimmed, never rotated.
    bool trimmable = true;
    /// The size is in pixels in every folder (drawn at scale 1 in hd too): images whose size the code gives in
    /// pixels.
    bool pixelSized = false;
};

} // namespace content
