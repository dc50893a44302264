/*
 * Lays out a fixed-width text as quads in the node's texture atlas, one quad per byte, each
 * sampling the grid cell that byte selects. initWithString hands the texture and item size to
 * initWithTexture, stores the first character code, then sets the text. setString grows the atlas
 * when needed, rebuilds every quad through updateAtlasValues and sets the content size.
 * updateColor only rewrites the vertex colours of quads already built. Both setString and
 * updateColor do nothing while there is no texture atlas.
 */
#include "engine/text/LabelAtlas.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <new>

namespace engine
{

LabelAtlas* LabelAtlas::create()
{
    auto* label = new (std::nothrow) LabelAtlas();
    return finishCreate(label, true);
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap)
{
    // The capacity asked for is the text's byte count, so the setString below needs no resize for
    // the first text.
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(text.size())))
        return false;
    // Stored before setString because updateAtlasValues counts cells from this code.
    m_mapStartChar = startCharMap;
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text)
{
    if (!m_textureAtlas)
        return;
    const auto length = static_cast<ssize_t>(text.size());
    // Capacity only grows: five characters in an atlas of three resize it to five; a shorter text
    // keeps the larger capacity.
    if (length > m_textureAtlas->getCapacity())
        m_textureAtlas->resizeCapacity(length);
    m_string = text;
    updateAtlasValues();
    // Content size in points: five characters in 16-wide cells give a width of 80 and the item
    // height.
    setContentSize(Size(static_cast<float>(length * m_itemWidth), static_cast<float>(m_itemHeight)));
    // Drawing stops at the quads actually written, even if the capacity stayed smaller than the
    // text.
    m_quadsToDraw = std::min(length, m_textureAtlas->getCapacity());
}

std::string LabelAtlas::getDescription() const
{
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", getTag(), m_string.c_str());
}

void LabelAtlas::updateAtlasValues()
{
    // Zero items per row would divide by zero in the row and column computation below.
    if (m_itemsPerRow == 0 || !m_textureAtlas)
        return;
    Texture2D* texture = m_textureAtlas->getTexture();
    if (!texture)
        return;
    const auto textureWidth = static_cast<float>(texture->getPixelsWide());
    const auto textureHeight = static_cast<float>(texture->getPixelsHigh());
    auto itemPixelWidth = static_cast<float>(m_itemWidth);
    auto itemPixelHeight = static_cast<float>(m_itemHeight);
    // Item sizes are converted from points to texture pixels: 16 points at a content scale factor
    // of 2 become 32 pixels.
    if (!m_ignoreContentScaleFactor)
    {
        const float scale = Director::getInstance()->getContentScaleFactor();
        itemPixelWidth *= scale;
        itemPixelHeight *= scale;
    }
    const Color4B color(getDisplayedColor().r, getDisplayedColor().g, getDisplayedColor().b, getDisplayedOpacity());
    // Bytes beyond the atlas capacity get no quad; the warning is logged once.
    const ssize_t count = std::min(static_cast<ssize_t>(m_string.size()), m_textureAtlas->getCapacity());
    if (count < static_cast<ssize_t>(m_string.size()))
        logOnce("LabelAtlas.capacity", LogLevel::Warning, "LabelAtlas: only the first %zd of %zu characters drawn",
                count, m_string.size());
    for (ssize_t i = 0; i < count; ++i)
    {
        // The subtraction wraps within a byte. With a start code of 48 and 10 items per row, byte
        // 51 gives cell 3, which is row 0, column 3. Byte 32 gives 32 − 48 = −16, which wraps to
        // 240, so row 24.
        const auto cell = static_cast<unsigned char>(static_cast<unsigned char>(m_string[i]) - m_mapStartChar);
        const int row = cell / m_itemsPerRow;
        const int column = cell % m_itemsPerRow;
        const float x1 = static_cast<float>(i * m_itemWidth);
        const float x2 = static_cast<float>((i + 1) * m_itemWidth);
        V3F_C4B_T2F_Quad quad{};
        if (row < m_itemsPerColumn)
        {
            // With 32-pixel cells on a 320-pixel-wide texture, column 3 spans u 0.3 to 0.4.
            const float left = static_cast<float>(column) * itemPixelWidth / textureWidth;
            const float right = left + itemPixelWidth / textureWidth;
            const float top = static_cast<float>(row) * itemPixelHeight / textureHeight;
            const float bottom = top + itemPixelHeight / textureHeight;
            const auto height = static_cast<float>(m_itemHeight);
            // Rows count downward in the texture, so the quad's upper corners take the cell's
            // smaller v.
            quad.bl = {Vec3(x1, 0.0f, 0.0f), color, Tex2F(left, bottom)};
            quad.br = {Vec3(x2, 0.0f, 0.0f), color, Tex2F(right, bottom)};
            quad.tl = {Vec3(x1, height, 0.0f), color, Tex2F(left, top)};
            quad.tr = {Vec3(x2, height, 0.0f), color, Tex2F(right, top)};
        }
        else
        {
            // A cell beyond the grid would sample outside the texture: an empty quad keeps the place.
            for (V3F_C4B_T2F* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr})
                *corner = {Vec3(x1, 0.0f, 0.0f), color, Tex2F(0.0f, 0.0f)};
        }
        m_textureAtlas->updateQuad(quad, i);
    }
}

void LabelAtlas::updateColor()
{
    if (!m_textureAtlas)
        return;
    Color4B color(getDisplayedColor().r, getDisplayedColor().g, getDisplayedColor().b, getDisplayedOpacity());
    if (m_isOpacityModifyRGB)
    {
        // Premultiplies by opacity: red 200 at opacity 128 gives 200 × 128 / 255 = 100.
        color.r = static_cast<uint8_t>(color.r * color.a / 255);
        color.g = static_cast<uint8_t>(color.g * color.a / 255);
        color.b = static_cast<uint8_t>(color.b * color.a / 255);
    }
    // Only quads already in the atlas are recoloured; texture coordinates and vertices are kept as
    // copied.
    const ssize_t count = std::min(static_cast<ssize_t>(m_string.size()), m_textureAtlas->getTotalQuads());
    V3F_C4B_T2F_Quad* quads = m_textureAtlas->getQuads();
    for (ssize_t i = 0; i < count; ++i)
    {
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.bl.colors = color;
        quad.br.colors = color;
        quad.tl.colors = color;
        quad.tr.colors = color;
        m_textureAtlas->updateQuad(quad, i);
    }
}

} // namespace engine
