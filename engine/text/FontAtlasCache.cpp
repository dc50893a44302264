#include "engine/text/FontAtlasCache.h"

#include "engine/text/FontAtlas.h"
#include "engine/text/FontFreeType.h"

#include <unordered_map>

namespace engine
{

namespace
{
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
    FontFreeType* font = FontFreeType::create(config.fontFilePath, config.fontSize, config.glyphs, config.customGlyphs,
                                              useDistanceField(config), config.outlineSize);
    if (!font)
        return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas)
    {
        font->release();
        return nullptr;
    }
    store(key, atlas);
    return atlas;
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
        if (atlas->getReferenceCount() == 1)
            map.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

} // namespace engine
