#pragma once

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/VertexFormats.h"

#include <GLES2/gl2.h>
#include <sys/types.h> // Required for: ssize_t

#include <cstdint>

namespace engine
{

struct RenderContext;

class GLProgramState;

/// Textured quads with one material (texture, program state, blend
/// function). The renderer copies the quads into its buffer, transformed by
/// the model-view, and draws consecutive commands of equal material id in
/// one call.
///
/// Neither the quads nor the program state are owned or retained: both must
/// outlive the render pass.
class QuadCommand : public RenderCommand
{
public:
    QuadCommand();
    ~QuadCommand() override = default;

    /// Fills the command. The material id is recomputed only when the
    /// texture, blend function or program state differs from the last init.
    void init(float globalOrder, GLuint textureID, GLProgramState* programState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView, uint32_t flags);

    /// Binds the texture, sets the blend function, uses the program with the
    /// model-view and sends the uniforms. Vertex attributes are the
    /// renderer's business.
    void useMaterial(const RenderContext& context) const;

    /// 0 (never batched) when the program state holds uniform values.
    uint32_t getMaterialID() const { return m_materialID; }
    GLuint getTextureID() const { return m_textureID; }
    V3F_C4B_T2F_Quad* getQuads() const { return m_quads; }
    ssize_t getQuadCount() const { return m_quadsCount; }
    GLProgramState* getGLProgramState() const { return m_glProgramState; }
    const BlendFunc& getBlendType() const { return m_blendType; }
    const Mat4& getModelView() const { return m_mv; }

protected:
    void generateMaterialID();

    uint32_t m_materialID = 0;
    GLuint m_textureID = 0;
    GLProgramState* m_glProgramState = nullptr;
    BlendFunc m_blendType = BlendFunc::DISABLE;
    V3F_C4B_T2F_Quad* m_quads = nullptr;
    ssize_t m_quadsCount = 0;
    Mat4 m_mv;
};

} // namespace engine
