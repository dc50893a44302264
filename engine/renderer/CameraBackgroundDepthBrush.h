#pragma once

#include "engine/renderer/CameraBackgroundBrush.h"
#include "engine/renderer/VertexFormats.h"

namespace engine
{

/// Resets the depth buffer to a fixed depth by drawing a full-screen quad
/// with the "ShaderCameraClear" program, depth test ALWAYS. Colour writes
/// only when `setClearColor(true)`. Leaves depth test, function and write
/// mask as it found them, the colour mask open and the stencil mask at
/// 0xFFFFF.
class CameraBackgroundDepthBrush : public CameraBackgroundBrush
{
public:
    /// Autoreleased; null when the program is missing or allocation fails.
    static CameraBackgroundDepthBrush* create(float depth);

    CameraBackgroundDepthBrush() = default;
    ~CameraBackgroundDepthBrush() override = default;

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    bool init() override;

    float getDepth() const { return m_depth; }
    void setDepth(float depth) { m_depth = depth; }
    bool isClearColor() const { return m_clearColor; }
    void setClearColor(bool clearColor) { m_clearColor = clearColor; }
    const V3F_C4B_T2F_Quad& getQuad() const { return m_quad; }

private:
    float m_depth = 0.0f;
    bool m_clearColor = false;
    V3F_C4B_T2F_Quad m_quad;
};

} // namespace engine
