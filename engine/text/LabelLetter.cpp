/*
 * Backs the per-letter sprites a label hands out: instead of drawing itself, each letter writes
 * its geometry and colour into one quad of the label's page atlas. setLetterQuad binds the letter
 * to an atlas and quad index and marks it dirty, so the next updateTransform rewrites that quad's
 * corners. updateColor rewrites the same quad's colours. Both methods skip writing when the letter
 * is unbound or its index lies outside the atlas's quads.
 */
#include "engine/text/LabelLetter.h"

#include "engine/core/Create.h"
#include "engine/renderer/TextureAtlas.h"

#include <utility>

namespace engine
{

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect)
{
    auto* letter = new LabelLetter();
    if (!letter->initWithTexture(texture, rect))
    {
        delete letter;
        return nullptr;
    }
    // A textured letter starts hidden.
    letter->setVisible(false);
    return finishCreate(letter, true);
}

LabelLetter* LabelLetter::createEmpty()
{
    auto* letter = new LabelLetter();
    letter->init();
    return finishCreate(letter, true);
}

void LabelLetter::setLetterQuad(TextureAtlas* atlas, ssize_t index)
{
    m_letterAtlas = atlas;
    m_letterIndex = index;
    // Marked dirty so the next transform pass writes this letter's corners into the new quad.
    setDirty(true);
}

void LabelLetter::updateTransform()
{
    // Written every time: the label rebuilds its quads at each layout.
    if (m_letterAtlas && m_letterIndex >= 0 && m_letterIndex < m_letterAtlas->getTotalQuads())
    {
        // The copy keeps the quad's texture coordinates and colours; only the four vertices are
        // replaced.
        V3F_C4B_T2F_Quad quad = m_letterAtlas->getQuads()[m_letterIndex];
        const Rect& rect = getTextureRect();
        float x1 = getOffsetPosition().x;
        float y1 = getOffsetPosition().y;
        float x2 = x1 + rect.size.width;
        float y2 = y1 + rect.size.height;
        if (isFlippedX())
            std::swap(x1, x2);
        if (isFlippedY())
            std::swap(y1, y2);
        const Mat4& m = getNodeToParentTransform();
        const float z = getPositionZ();
        // Maps a corner through the 2D part of the column-major node-to-parent matrix. With
        // translation (10, 5) and no scale, corner (0, 0) becomes (10, 5, z).
        auto map = [&m, z](float x, float y)
        { return Vec3(x * m.m[0] + y * m.m[4] + m.m[12], x * m.m[1] + y * m.m[5] + m.m[13], z); };
        quad.bl.vertices = map(x1, y1);
        quad.br.vertices = map(x2, y1);
        quad.tr.vertices = map(x2, y2);
        quad.tl.vertices = map(x1, y2);
        m_letterAtlas->updateQuad(quad, m_letterIndex);
    }
    setDirty(false);
    Node::updateTransform();
}

void LabelLetter::updateColor()
{
    if (!m_letterAtlas || m_letterIndex < 0 || m_letterIndex >= m_letterAtlas->getTotalQuads())
        return;
    Color4B color(getDisplayedColor().r, getDisplayedColor().g, getDisplayedColor().b, getDisplayedOpacity());
    if (isOpacityModifyRGB())
    {
        color.r = static_cast<uint8_t>(color.r * color.a / 255);
        color.g = static_cast<uint8_t>(color.g * color.a / 255);
        color.b = static_cast<uint8_t>(color.b * color.a / 255);
    }
    V3F_C4B_T2F_Quad quad = m_letterAtlas->getQuads()[m_letterIndex];
    quad.bl.colors = color;
    quad.br.colors = color;
    quad.tl.colors = color;
    quad.tr.colors = color;
    m_letterAtlas->updateQuad(quad, m_letterIndex);
}

// Draws nothing: the letter's quad is drawn with the rest of the label's atlas.
void LabelLetter::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

} // namespace engine
