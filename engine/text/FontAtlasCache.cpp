/*
 * Keeps one FontAtlas per request key in a process-wide map and hands out counted references to
 * it. Each getter builds a key from its request and returns the cached atlas with one more
 * reference. If there is none, it creates the font, asks it for an atlas and stores that atlas
 * under the key. The map holds plain pointers. releaseFontAtlas drops the entry when the reference
 * given back is the last one, so a stored pointer never outlives its atlas.
 */
#include "engine/text/FontAtlasCache.h"

#include "engine/core/StringUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontCharMap.h"
#include "engine/text/FontFNT.h"
#include "engine/text/FontFreeType.h"

#include <unordered_map>

namespace engine
{

namespace
{
// Built on first use, so it exists before any getter touches it, whatever the static
// initialisation order.
std::unordered_map<std::string, FontAtlas*>& atlasMap()
{
    static std::unordered_map<std::string, FontAtlas*> map;
    return map;
}

bool useDistanceField(const TTFConfig& config)
{
    return config.distanceFieldEnabled && config.outlineSize < 1;
}
} // namespace

// For "a.ttf" at size 24 with a distance field and outline 0 the key is "a.ttfdf24_outline_0".
// Asking for a distance field with outline 2 gives "a.ttf24_outline_2", because useDistanceField
// is then false; that request shares its atlas with the same font at outline 2 without a distance
// field.
std::string FontAtlasCache::makeTTFKey(const TTFConfig& config)
{
    std::string key = config.fontFilePath;
    if (useDistanceField(config))
        key += "df";
    key += std::to_string(config.fontSize);
    key += "_outline_";
    key += std::to_string(config.outlineSize);
    return key;
}

FontAtlas* FontAtlasCache::find(const std::string& key)
{
    auto it = atlasMap().find(key);
    if (it == atlasMap().end())
        return nullptr;
    // This retain is the reference the caller now owes back through releaseFontAtlas.
    it->second->retain();
    return it->second;
}

void FontAtlasCache::store(const std::string& key, FontAtlas* atlas)
{
    atlasMap()[key] = atlas;
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config)
{
    const std::string key = makeTTFKey(config);
    if (FontAtlas* atlas = find(key))
        return atlas;
    return storeNew(key, FontFreeType::create(config.fontFilePath, config.fontSize, config.glyphs, config.customGlyphs,
                                              useDistanceField(config), config.outlineSize));
}

// Offset (3, 4.5) gives "f.fnt_3_4.50"; a zero offset gives "f.fnt0".
std::string FontAtlasCache::makeFNTKey(const std::string& fntFilePath, const Vec2& imageOffset)
{
    // Two offsets into one image are two different fonts.
    if (imageOffset.x == 0.0f && imageOffset.y == 0.0f)
        return fntFilePath + "0";
    return fntFilePath +
           StringUtils::format("_%g_%g", static_cast<double>(imageOffset.x), static_cast<double>(imageOffset.y)) + "0";
}

FontAtlas* FontAtlasCache::storeNew(const std::string& key, Font* font)
{
    // A null font or a null atlas leaves the map unchanged, so a failed request is tried again on
    // the next call.
    if (!font)
        return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (atlas)
        store(key, atlas);
    return atlas;
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fntFilePath, const Vec2& imageOffset)
{
    const std::string key = makeFNTKey(fntFilePath, imageOffset);
    if (FontAtlas* atlas = find(key))
        return atlas;
    return storeNew(key, FontFNT::create(fntFilePath, imageOffset));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile)
{
    const std::string key = plistFile + "0";
    if (FontAtlas* atlas = find(key))
        return atlas;
    return storeNew(key, FontCharMap::create(plistFile));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (!texture)
        return nullptr;
    // Keyed by the texture's numeric name, so the same texture with another cell size or start
    // code gets its own atlas.
    const std::string key =
        StringUtils::format("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap) + "0";
    if (FontAtlas* atlas = find(key))
        return atlas;
    return storeNew(key, FontCharMap::create(texture, itemWidth, itemHeight, startCharMap));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap)
{
    std::string key = StringUtils::format("name:%s_%d_%d_%d", charMapFile.c_str(), itemWidth, itemHeight, startCharMap);
    if (key.size() > 249)
        key.resize(249);
    key += "0";
    if (FontAtlas* atlas = find(key))
        return atlas;
    return storeNew(key, FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap));
}

void FontAtlasRelease::operator()(FontAtlas* atlas) const
{
    // Lets a FontAtlasReference give its reference back when the unique_ptr lets go.
    FontAtlasCache::releaseFontAtlas(atlas);
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas)
{
    if (!atlas)
        return false;
    auto& map = atlasMap();
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        if (it->second != atlas)
            continue;
        // The entry is erased before the last release frees the atlas, so the map never holds a
        // dangling pointer. Returning right after keeps the erased iterator from being advanced.
        if (atlas->getReferenceCount() == 1)
            map.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

} // namespace engine
