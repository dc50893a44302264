/*
 * Implements the tile-grid node. initWithTexture checks the item size and builds a TextureAtlas
 * for the requested number of quads. It then takes blending and the premultiplied-alpha mode from
 * the texture and counts how many items fit in it. The colour setters keep the colour as set in
 * m_colorUnmodified and give the base node a copy scaled by the displayed opacity when opacity
 * modifies RGB. draw submits one quad command over the atlas's quads each frame.
 */
#include "engine/scene/AtlasNode.h"

#include "engine/core/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/TextureBlend.h"

#include <algorithm>
#include <new>

namespace engine
{

AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode() = default;

bool AtlasNode::initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender)
{
    if (itemWidth < 1 || itemHeight < 1)
    {
        logError("AtlasNode: item size %d x %d refused (at least 1 x 1)", itemWidth, itemHeight);
        return false;
    }
    m_itemWidth = itemWidth;
    m_itemHeight = itemHeight;
    // Defaults are set before the atlas exists; the opacity mode is then replaced once the
    // texture's alpha is known.
    m_colorUnmodified = Color3B::WHITE;
    m_isOpacityModifyRGB = true;
    m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    auto atlas = RefPtr<TextureAtlas>::adopt(new (std::nothrow) TextureAtlas());
    if (!atlas || !atlas->initWithTexture(texture, itemsToRender))
    {
        logError("AtlasNode: no texture atlas of %d quads", itemsToRender);
        return false;
    }
    m_textureAtlas = std::move(atlas);

    updateBlendFunc();
    // Only premultiplied textures premultiply the colour; a null texture turns the mode off.
    m_isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
    calculateMaxItems();
    m_quadsToDraw = itemsToRender;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void AtlasNode::calculateMaxItems()
{
    Texture2D* texture = getTexture();
    if (!texture)
    {
        m_itemsPerRow = m_itemsPerColumn = 0;
        return;
    }
    const Size size = m_ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // Truncating division counts whole items only: a 256 x 128 texture with 32 x 16 items gives 8
    // per row and 8 per column, and a 100-wide texture gives 3 per row.
    m_itemsPerColumn = static_cast<int>(size.height / static_cast<float>(m_itemHeight));
    m_itemsPerRow = static_cast<int>(size.width / static_cast<float>(m_itemWidth));
}

void AtlasNode::updateBlendFunc()
{
    detail::applyTextureBlend(*this, m_blendFunc, getTexture());
}

Texture2D* AtlasNode::getTexture() const
{
    return m_textureAtlas ? m_textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture)
{
    if (!m_textureAtlas)
        return;
    m_textureAtlas->setTexture(texture);
    updateBlendFunc();
    m_isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

// --- colour and opacity -----------------------------------------------------

void AtlasNode::setColor(const Color3B& color)
{
    m_colorUnmodified = color;
    Color3B shown = color;
    if (m_isOpacityModifyRGB)
    {
        // The channels promote to int, so the product cannot overflow: red 200 at opacity 128
        // becomes 200 * 128 / 255 = 100.
        shown.r = static_cast<uint8_t>(shown.r * m_displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(shown.g * m_displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(shown.b * m_displayedOpacity / 255);
    }
    Node::setColor(shown);
}

const Color3B& AtlasNode::getColor() const
{
    // When premultiplying, the node holds the scaled copy, so the colour as set is answered
    // instead.
    return m_isOpacityModifyRGB ? m_colorUnmodified : Node::getColor();
}

void AtlasNode::setOpacity(uint8_t opacity)
{
    Node::setOpacity(opacity);
    // Reapplies the colour as set so its scaling follows the new opacity.
    if (m_isOpacityModifyRGB)
        setColor(m_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool value)
{
    // Read before the flag flips, because getColor's source depends on the flag; the colour as set
    // thus survives the switch.
    const Color3B color = getColor();
    m_isOpacityModifyRGB = value;
    setColor(color);
}

// --- drawing ----------------------------------------------------------------

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || !m_textureAtlas)
        return;
    Texture2D* texture = getTexture();
    // Never more quads than the atlas holds.
    const ssize_t count = std::min(m_quadsToDraw, m_textureAtlas->getCapacity());
    // Texture name 0 is passed when the atlas has no texture.
    m_quadCommand.init(m_globalZOrder, texture ? texture->getName() : 0, getGLProgramState(), m_blendFunc,
                       m_textureAtlas->getQuads(), count, transform, flags);
    renderer->addCommand(&m_quadCommand);
}

} // namespace engine
