#pragma once

#include "engine/core/BlendFunc.h"
#include "engine/core/Color4B.h"
#include "engine/core/Color4F.h"
#include "engine/renderer/BlendProtocol.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/scene/Layer.h"

namespace engine
{

/// A layer filled with one colour (or four vertex colours). Its four corners
/// are transformed on the CPU every frame and drawn with the position-colour
/// program that takes no model-view matrix: one draw call of 4 vertices.
class LayerColor : public Layer, public BlendProtocol
{
public:
    /// Transparent black at window size.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    ~LayerColor() override;
    /// "<LayerColor | Tag = N>".
    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    bool init() override;

    bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);

    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { m_blendFunc = blendFunc; }

    /// (0, 0), (w, 0), (0, h), (w, h).
    const Vec2* getSquareVertices() const { return m_squareVertices; }
    /// Components 0..1, in the order of the vertices.
    const Color4F* getSquareColors() const { return m_squareColors; }

protected:
    LayerColor();

    void updateColor() override;
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 m_squareVertices[4];
    Color4F m_squareColors[4];
    CustomCommand m_customCommand;
    Vec3 m_noMVPVertices[4];
};

} // namespace engine
