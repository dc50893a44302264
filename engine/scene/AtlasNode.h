#pragma once

#include "engine/core/BlendFunc.h"
#include "engine/core/Color3B.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/TextureProtocol.h"
#include "engine/scene/Node.h"

#include <sys/types.h> // Required for: ssize_t

namespace engine
{

class Texture2D;
class TextureAtlas;

/// A grid of equal tiles from one texture, drawn from a texture atlas with
/// one quad command per frame. The texture is read as rows and columns of
/// items of a fixed size; which tile goes where is written into the atlas by
/// a subclass (`updateAtlasValues`), such as the fixed-grid character label.
///
/// With opacity-modifies-RGB (textures with premultiplied alpha) the colour
/// handed to the node is premultiplied by the displayed opacity, while
/// `getColor` still answers the colour as set. Engine thread only.
class AtlasNode : public Node, public TextureProtocol
{
public:
    ~AtlasNode() override;

    /// False, with a log line, for an item width or height below 1 or when
    /// the atlas cannot be made.
    bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender);

    /// Writes the tiles' quads; nothing here.
    virtual void updateAtlasValues() {}

    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return m_isOpacityModifyRGB; }

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }

    /// Measure the grid in texture pixels rather than points (from the next
    /// time it is computed).
    void setIgnoreContentScaleFactor(bool ignore) { m_ignoreContentScaleFactor = ignore; }
    TextureAtlas* getTextureAtlas() const { return m_textureAtlas.get(); }
    ssize_t getQuadsToDraw() const { return m_quadsToDraw; }
    void setQuadsToDraw(ssize_t quadsToDraw) { m_quadsToDraw = quadsToDraw; }
    int getItemsPerRow() const { return m_itemsPerRow; }
    int getItemsPerColumn() const { return m_itemsPerColumn; }
    int getItemWidth() const { return m_itemWidth; }
    int getItemHeight() const { return m_itemHeight; }

protected:
    AtlasNode();

    /// Items per row and column from the texture's size.
    void calculateMaxItems();
    void updateBlendFunc();

    int m_itemsPerRow = 0;
    int m_itemsPerColumn = 0;
    int m_itemWidth = 0;
    int m_itemHeight = 0;
    Color3B m_colorUnmodified = Color3B::BLACK;
    RefPtr<TextureAtlas> m_textureAtlas;
    bool m_isOpacityModifyRGB = false;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    ssize_t m_quadsToDraw = 0;
    bool m_ignoreContentScaleFactor = false;
    QuadCommand m_quadCommand;
};

} // namespace engine
