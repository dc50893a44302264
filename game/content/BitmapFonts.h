#pragma once

#include "game/content/Raster.h"
#include "game/content/ResourceTree.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace content
{

/// The game's bitmap number fonts: text ".fnt" files with one page image each, per folder, metrics in that
/// folder's pixels. The glyphs are the heavy game face's, filled with a gradient and outlined.
class BitmapFonts
{
public:
    struct Font
    {
        /// "FontNumLove.fnt"
        std::string file;
        /// "FontNumLove.png"
        std::string page;
        /// The characters it defines (ASCII).
        std::string characters;
    };

    static std::vector<Font> fonts();

    /// Writes every font of one folder ("sd/" at scale 1, "hd/" at 2) with `face`. Returns the pages, in the
    /// order of `fonts()`, for the overview picture; failures are recorded in `tree`.
    static std::vector<Raster> write(ResourceTree& tree, const std::string& folder, int scale, cairo_font_face_t* face);
};

} // namespace content
