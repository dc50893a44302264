#pragma once

#include "engine/core/Data.h"

#include <string>

namespace engine
{

struct FontDefinition;

/// Draws system-font text into premultiplied RGBA8888 pixels with FreeType, fonts found through the game's
/// "fonts/" folder and fontconfig. The device's text drawing. Main thread only.
///
/// Layout: lines at line feeds, wrapped to the definition's width (SystemTextLayout); the measured size is
/// the widest line by the lines times the face's line height, rounded up; a box larger than the text places
/// it by the alignment. A stroke (a line of the stroke size centred on the outline) is drawn under the fill
/// and widens the bitmap by its rounded-up size on every side.
class SystemFontRasterizer
{
public:
    struct FontFile
    {
        std::string path;
        int faceIndex = 0;
    };

    SystemFontRasterizer() = delete;

    /// See DeviceProtocol::getTextureDataForText. Empty data (out values untouched) for an empty or invalid
    /// UTF-8 text, a font size below 1, no usable font, an empty bitmap, or a bitmap over the GL maximum
    /// texture size (logged).
    static Data drawText(const std::string& text, const FontDefinition& definition, int alignment, int& width,
                         int& height, bool& hasPremultipliedAlpha);

    /// The font of `fontName` (a path with an extension is reduced to its stem): a file of that stem in a
    /// "fonts/" folder of the search paths, else a font fontconfig knows by that family, full or PostScript
    /// name, else the default (fontconfig's sans-serif for Simplified Chinese). Empty path when none.
    static FontFile findFont(const std::string& fontName);
    static FontFile defaultFont();

    /// Forgets the fontconfig configuration and what was found (tear-down).
    static void purgeCache();
};

} // namespace engine
