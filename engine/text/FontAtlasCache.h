#pragma once

#include "engine/core/Vec2.h"
#include "engine/text/TTFConfig.h"

#include <memory>
#include <string>

namespace engine
{

class FontAtlas;
class Font;
class Texture2D;

/// Shares one atlas between every label that asks for the same font, size and effect.
///
/// A counting container: each lookup hands out a reference the caller gives back with `releaseFontAtlas`,
/// and the entry goes with the last reference. The cache holds no reference of its own. Main thread only.
class FontAtlasCache
{
public:
    /// The atlas of a TrueType request, or null when the font cannot be created (nothing is cached then).
    /// A distance field is used only without outline.
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    /// The atlas of a ".fnt" bitmap font drawn from its page image moved by `imageOffset` (pixels); null
    /// when the font or its image cannot be loaded.
    static FontAtlas* getFontAtlasFNT(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    /// Character-map atlases: from a property list, from a texture or from an image file, cut in cells of
    /// `itemWidth` x `itemHeight` pixels from `startCharMap` on. Null when the image cannot be loaded or a
    /// size is below 1.
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);
    /// Gives a reference back. False for null or an atlas that is not cached.
    static bool releaseFontAtlas(FontAtlas* atlas);
    /// The key of a TrueType request: path, "df" for a distance field, size, "_outline_" and outline.
    static std::string makeTTFKey(const TTFConfig& config);
    /// The key of a bitmap font: its path, the image offset when it is not zero, then "0".
    static std::string makeFNTKey(const std::string& fntFilePath, const Vec2& imageOffset);

private:
    static FontAtlas* find(const std::string& key);
    static void store(const std::string& key, FontAtlas* atlas);
    /// The atlas of a font just made (null: none), stored under `key`.
    static FontAtlas* storeNew(const std::string& key, Font* font);
};

/// Gives a reference from the cache back.
struct FontAtlasRelease
{
    void operator()(FontAtlas* atlas) const;
};

/// A reference the cache handed out, given back when its holder lets go of it.
using FontAtlasReference = std::unique_ptr<FontAtlas, FontAtlasRelease>;

} // namespace engine
