#pragma once

#include "game/content/Picture.h"
#include "game/content/Raster.h"

#include <string>

namespace content
{

/// Draws pictures into pixels.
class PictureRenderer
{
public:
    /// The picture's pixel size in a folder of `scale` (1 for sd, 2 for hd).
    static int pixelWidth(const Picture& picture, int scale);
    static int pixelHeight(const Picture& picture, int scale);

    /// Draws `picture` at `scale` on a transparent canvas of its pixel size. An empty image, with `error` set,
    /// when the size is not positive, the picture has no drawing, or the drawing fails (a thrown error, a
    /// cairo error).
    static Raster render(const Picture& picture, int scale, std::string& error);
};

} // namespace content
