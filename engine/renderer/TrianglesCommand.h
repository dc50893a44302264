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

/// Indexed triangles with one material. The renderer copies vertices and
/// indices into its buffers and draws consecutive commands of equal material
/// id in one call. The arrays and the program state are borrowed: they must
/// outlive the render pass.
class TrianglesCommand : public RenderCommand
{
public:
    struct Triangles
    {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        ssize_t vertCount = 0;
        ssize_t indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override = default;

    /// Fills the command; an index count that is not a multiple of 3 is cut
    /// down to one. The material id is recomputed only when the texture,
    /// blend function or program state changed.
    void init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags);

    /// Texture, blend function, then the whole program state (attributes included).
    void useMaterial(const RenderContext& context) const;

    uint32_t getMaterialID() const { return m_materialID; }
    GLuint getTextureID() const { return m_textureID; }
    const Triangles& getTriangles() const { return m_triangles; }
    V3F_C4B_T2F* getVertices() const { return m_triangles.verts; }
    unsigned short* getIndices() const { return m_triangles.indices; }
    ssize_t getVertexCount() const { return m_triangles.vertCount; }
    ssize_t getIndexCount() const { return m_triangles.indexCount; }
    GLProgramState* getGLProgramState() const { return m_glProgramState; }
    const BlendFunc& getBlendType() const { return m_blendType; }
    const Mat4& getModelView() const { return m_mv; }

protected:
    void generateMaterialID();

    uint32_t m_materialID = 0;
    GLuint m_textureID = 0;
    GLProgramState* m_glProgramState = nullptr;
    BlendFunc m_blendType = BlendFunc::DISABLE;
    Triangles m_triangles;
    Mat4 m_mv;
};

} // namespace engine
