/*
 * Wraps a parsed ".fnt" configuration and its page image as a font. create parses the file, checks
 * that the page image loads, and keeps the configuration together with the image offset converted
 * to points. createFontAtlas turns each character rectangle lying on the page into a letter
 * definition on page 0. The kerning call reads the configuration's pair table.
 */
#include "engine/text/FontFNT.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/text/FontAtlas.h"

#include <new>

namespace engine
{

namespace
{
Texture2D* pageImage(const BMFontConfiguration& configuration)
{
    // An empty page name is refused without asking the texture cache.
    if (configuration.getAtlasName().empty())
        return nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return cache ? cache->addImage(configuration.getAtlasName()) : nullptr;
}
} // namespace

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : m_configuration(configuration), m_imageOffset(imageOffset)
{
}

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset)
{
    BMFontConfiguration* configuration = BMFontConfiguration::load(fntFilePath);
    if (!configuration)
        return nullptr;
    if (!pageImage(*configuration))
    {
        logWarning("BMFont: \"%s\": page image \"%s\" cannot be loaded", fntFilePath.c_str(),
                   configuration->getAtlasName().c_str());
        return nullptr;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The offset arrives in pixels and is kept in points: (4, 0) at scale factor 2 becomes (2, 0).
    // It is added to each U and V after they too are divided by the scale.
    auto* font = new (std::nothrow) FontFNT(configuration, Vec2(imageOffset.x / scale, imageOffset.y / scale));
    return finishCreate(font, true);
}

void FontFNT::purgeCachedData()
{
    BMFontConfiguration::purgeCache();
}

int FontFNT::getCachedConfigurationCount()
{
    return static_cast<int>(BMFontConfiguration::getCacheSize());
}

FontAtlas* FontFNT::createFontAtlas()
{
    const BMFontConfiguration& configuration = *m_configuration;
    if (configuration.getCharacters().empty() || configuration.getCharacterSet().empty() ||
        configuration.getCommonHeight() == 0)
    {
        logWarning("BMFont: \"%s\": no characters or no line height", configuration.getAtlasName().c_str());
        return nullptr;
    }
    // The page is looked up again here, so an atlas is only made while the image still loads.
    Texture2D* page = pageImage(configuration);
    if (!page)
        return nullptr;

    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas)
        return nullptr;
    atlas->setLineHeight(static_cast<float>(configuration.getCommonHeight()));
    const float s = Director::getInstance()->getContentScaleFactor();
    const auto pageWidth = static_cast<float>(page->getPixelsWide());
    const auto pageHeight = static_cast<float>(page->getPixelsHigh());
    int outside = 0;
    for (const BMFontCharacter& character : configuration.getCharacters())
    {
        // A rectangle off the page would sample whatever lies beyond it.
        const bool onPage = character.x >= 0.0f && character.y >= 0.0f && character.width >= 0.0f &&
                            character.height >= 0.0f && character.x + character.width <= pageWidth &&
                            character.y + character.height <= pageHeight;
        // On a 256-pixel-wide page, a glyph at x 250 with width 10 ends at 260, so it is counted
        // and skipped.
        if (!onPage)
        {
            ++outside;
            continue;
        }
        FontLetterDefinition definition;
        definition.U = character.x / s + m_imageOffset.x;
        definition.V = character.y / s + m_imageOffset.y;
        definition.width = character.width / s;
        definition.height = character.height / s;
        // Offsets and advance stay in the file's pixels; only the rectangle is converted to
        // points.
        definition.offsetX = character.xOffset;
        definition.offsetY = character.yOffset;
        definition.textureID = 0;
        definition.validDefinition = true;
        definition.xAdvance = character.xAdvance;
        // Ids above 0xFFFF keep their low 16 bits, so id 0x1F600 is stored under 0xF600.
        atlas->addLetterDefinition(static_cast<char16_t>(character.id & 0xffffu), definition);
    }
    if (outside > 0)
        logWarning("BMFont: \"%s\": %d glyphs outside their %gx%g page dropped", configuration.getAtlasName().c_str(),
                   outside, static_cast<double>(pageWidth), static_cast<double>(pageHeight));
    atlas->addTexture(page, 0);
    return atlas;
}

std::vector<int> FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text) const
{
    if (text.empty())
        return {};
    // One entry per code unit. Entry c is the adjustment between units c - 1 and c, so entry 0 is
    // always 0. For "AV", entry 1 holds the table's value for the pair A, V when there is one. A
    // font without kerning pairs gets all zeros, as many as the text has units.
    std::vector<int> kerning(text.size(), 0);
    const auto& table = m_configuration->getKerning();
    if (table.empty())
        return kerning;
    for (size_t c = 1; c < text.size(); ++c)
    {
        auto found = table.find(BMFontConfiguration::kerningKey(text[c - 1], text[c]));
        if (found != table.end())
            kerning[c] = found->second;
    }
    return kerning;
}

} // namespace engine
