/*
 * Turns an image cut into equal cells into a font whose cells carry consecutive character codes.
 * The two file-based create overloads check the cell size and load the image through the
 * director's texture cache. They then hand the texture to the texture overload, which builds the
 * font. createFontAtlas walks the grid once, giving each whole cell a letter definition and making
 * the image page 0.
 */
#include "engine/text/FontCharMap.h"

#include "engine/core/Create.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/text/FontAtlas.h"

#include <algorithm>
#include <new>

namespace engine
{

namespace
{
Texture2D* loadImage(const std::string& imageFile)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(imageFile) : nullptr;
    if (!texture)
        logWarning("FontCharMap: image \"%s\" cannot be loaded", imageFile.c_str());
    return texture;
}

// A missing key reads as 0, which the size checks refuse and which makes "firstChar" start at code
// 0.
int intValue(const ValueMap& map, const char* key)
{
    auto found = map.find(key);
    return found == map.end() ? 0 : found->second.asInt();
}
} // namespace

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : m_texture(texture), m_mapStartChar(startCharMap), m_itemWidth(itemWidth), m_itemHeight(itemHeight)
{
}

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    // When the name cannot be resolved to a full path, the list is read by the name as given and
    // its image is looked up beside that name.
    const ValueMap map = files->getValueMapFromFile(path.empty() ? plistFile : path);
    auto name = map.find("textureFilename");
    if (name == map.end())
    {
        logWarning("FontCharMap: \"%s\" names no texture", plistFile.c_str());
        return nullptr;
    }
    const std::string& listPath = path.empty() ? plistFile : path;
    // The image is taken from the list's directory: "fonts/digits.plist" naming "digits.png" loads
    // "fonts/digits.png", and a list name with no slash loads "digits.png" as is.
    const size_t slash = listPath.rfind('/');
    const std::string imageFile =
        (slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1)) + name->second.asString();
    const int width = intValue(map, "itemWidth");
    const int height = intValue(map, "itemHeight");
    if (width < 1 || height < 1)
    {
        logWarning("FontCharMap: \"%s\": item size %d x %d refused", plistFile.c_str(), width, height);
        return nullptr;
    }
    Texture2D* texture = loadImage(imageFile);
    return texture ? create(texture, width, height, intValue(map, "firstChar")) : nullptr;
}

FontCharMap* FontCharMap::create(const std::string& imageFile, int itemWidth, int itemHeight, int startCharMap)
{
    if (itemWidth < 1 || itemHeight < 1)
    {
        logWarning("FontCharMap: \"%s\": item size %d x %d refused", imageFile.c_str(), itemWidth, itemHeight);
        return nullptr;
    }
    Texture2D* texture = loadImage(imageFile);
    return texture ? create(texture, itemWidth, itemHeight, startCharMap) : nullptr;
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (!texture)
        return nullptr;
    // Zero or negative cells would make the grid's cell counts meaningless.
    if (itemWidth < 1 || itemHeight < 1)
    {
        logWarning("FontCharMap: item size %d x %d refused", itemWidth, itemHeight);
        return nullptr;
    }
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    return finishCreate(font, true);
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas)
        return nullptr;
    // Partial cells at the right and bottom edges are dropped: a 256 x 100 image with 20 x 30
    // cells has 12 columns and 3 rows, 36 cells. An image smaller than one cell gives zero cells,
    // so the loop below never runs and never divides by a zero column count.
    const int rows = m_texture->getPixelsHigh() / m_itemHeight;
    const int columns = m_texture->getPixelsWide() / m_itemWidth;
    const float s = Director::getInstance()->getContentScaleFactor();
    atlas->setLineHeight(static_cast<float>(m_itemHeight));

    // One definition is reused for every cell, and only U and V change per cell. Sizes and
    // positions are in points; the advance stays in pixels.
    FontLetterDefinition definition;
    definition.width = static_cast<float>(m_itemWidth) / s;
    definition.height = static_cast<float>(m_itemHeight) / s;
    definition.textureID = 0;
    definition.validDefinition = true;
    definition.xAdvance = m_itemWidth;
    // Codes are 16 bits wide: of a larger grid only the last 65,536 cells can keep theirs.
    const long long cells = static_cast<long long>(rows) * columns;
    for (long long cell = std::max(0LL, cells - 65536); cell < cells; ++cell)
    {
        const int row = static_cast<int>(cell / columns);
        const int column = static_cast<int>(cell % columns);
        // With 20-pixel cells and scale factor 2, column 5 starts at U = 20 x 5 / 2 = 50 points.
        definition.U = static_cast<float>(m_itemWidth) * static_cast<float>(column) / s;
        definition.V = static_cast<float>(m_itemHeight) * static_cast<float>(row) / s;
        // Codes run on from startCharMap and wrap past 0xFFFF: with startCharMap 48, cell 0 is
        // code 48 and cell 10 is code 58.
        const auto code = static_cast<char16_t>(static_cast<unsigned>(m_mapStartChar + cell) & 0xffffu);
        atlas->addLetterDefinition(code, definition);
    }
    atlas->addTexture(m_texture, 0);
    return atlas;
}

std::vector<int> FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& /*text*/) const
{
    return {};
}

} // namespace engine
