#pragma once

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/renderer/RenderCommand.h"

#include <GLES2/gl2.h>

namespace engine
{

struct RenderContext;

class GLProgramState;
class Primitive;

/// A primitive drawn on its own with a texture, a program state and a blend
/// function; never batched. The primitive and the program state are
/// borrowed: they must outlive the render pass.
class PrimitiveCommand : public RenderCommand
{
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override = default;

    void init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blendType,
              Primitive* primitive, const Mat4& modelView, uint32_t flags);

    /// Texture, blend function, program state, then the primitive's draw;
    /// counted in the renderer's statistics. Nothing without a primitive.
    void execute(const RenderContext& context) const;

    GLuint getTextureID() const { return m_textureID; }
    GLProgramState* getGLProgramState() const { return m_glProgramState; }
    const BlendFunc& getBlendType() const { return m_blendType; }
    Primitive* getPrimitive() const { return m_primitive; }
    const Mat4& getModelView() const { return m_mv; }

private:
    GLuint m_textureID = 0;
    GLProgramState* m_glProgramState = nullptr;
    BlendFunc m_blendType = BlendFunc::DISABLE;
    Primitive* m_primitive = nullptr;
    Mat4 m_mv;
};

} // namespace engine
