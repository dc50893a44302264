#pragma once

#include "engine/text/TTFConfig.h"

#include <string>

namespace engine
{

class FontAtlas;

/// Shares one atlas between every label that asks for the same font, size and effect.
///
/// Each lookup returns a reference the caller gives back with `releaseFontAtlas`; the entry goes with the
/// last reference. The cache holds no reference of its own. Main thread only.
class FontAtlasCache
{
public:
    /// The atlas of a TrueType request, or null when the font cannot be created (nothing is cached then).
    /// A distance field is used only without outline.
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    /// Gives a reference back. False for null or an atlas that is not cached.
    static bool releaseFontAtlas(FontAtlas* atlas);
    /// The key of a TrueType request: path, "df" for a distance field, size, "_outline_" and outline.
    static std::string makeTTFKey(const TTFConfig& config);

private:
    static FontAtlas* find(const std::string& key);
    static void store(const std::string& key, FontAtlas* atlas);
};

} // namespace engine
