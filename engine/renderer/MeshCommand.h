#pragma once

#include "engine/core/Mat4.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderState.h"

#include <GLES2/gl2.h>
#include <sys/types.h> // Required for: ssize_t

#include <cstdint>

namespace engine
{

struct RenderContext;

class GLProgramState;
class Material;

/// Indexed geometry in GL buffers of its own (a mesh), drawn with either a
/// material (its current technique's passes do all state handling) or a
/// program state, texture and state block of the command. With a material,
/// the attribute bindings of its passes name the buffers that are drawn, so
/// a material serves one mesh.
///
/// Consecutive mesh commands of one material id share the set-up: the
/// renderer runs preBatchDraw for the first, batchDraw for each (one
/// glDrawElements per pass) and postBatchDraw when the run ends. Commands
/// without a material get equal ids only when they share program state,
/// texture and buffers, since the set-up binds the buffers of the first.
/// A program state holding uniform values makes the command skip batching:
/// only the unbatched draw sends uniform values.
///
/// The material, program state and state block are borrowed and must
/// outlive the render pass; the vertex-array object (built on the first
/// batched draw where supported) is the command's own.
class MeshCommand : public RenderCommand
{
public:
    MeshCommand();
    ~MeshCommand() override;
    MeshCommand(const MeshCommand&) = delete;
    MeshCommand& operator=(const MeshCommand&) = delete;

    /// Drawn with `material`'s current technique.
    void init(float globalOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
              GLenum indexFormat, ssize_t indexCount, const Mat4& modelView, uint32_t flags);
    /// Drawn with the program state (attribute pointers as offsets into the
    /// vertex buffer), texture and state block (may be null).
    void init(float globalOrder, GLuint textureID, GLProgramState* programState, RenderState::StateBlock* stateBlock,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ssize_t indexCount,
              const Mat4& modelView, uint32_t flags);

    uint32_t getMaterialID() const { return m_materialID; }

    /// Binds the buffers for a run of batched draws (nothing with a material).
    void preBatchDraw();
    /// Draws once per pass (or once) with this command's model-view.
    void batchDraw(const RenderContext& context);
    /// Unbinds what preBatchDraw bound and restores the default render state.
    void postBatchDraw();
    /// The unbatched draw: buffers, full program state, draw, unbind.
    void execute(const RenderContext& context);

    /// Records buffers and attribute pointers into a vertex-array object.
    void buildVAO();
    void releaseVAO();

    GLuint getVAO() const { return m_vao; }
    Material* getMaterial() const { return m_material; }
    GLProgramState* getGLProgramState() const { return m_glProgramState; }
    const Mat4& getModelView() const { return m_mv; }

private:
    void setBuffers(GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ssize_t indexCount,
                    const Mat4& modelView);
    void drawElements(const RenderContext& context);
    void drawPasses(const RenderContext& context);
    void generateMaterialID();

    uint32_t m_materialID = 0;
    GLuint m_vao = 0;
    GLuint m_vertexBuffer = 0;
    GLuint m_indexBuffer = 0;
    GLenum m_primitive = GL_TRIANGLES;
    GLenum m_indexFormat = GL_UNSIGNED_SHORT;
    ssize_t m_indexCount = 0;
    Mat4 m_mv;
    Material* m_material = nullptr;
    GLProgramState* m_glProgramState = nullptr;
    RenderState::StateBlock* m_stateBlock = nullptr;
    GLuint m_textureID = 0;
};

} // namespace engine
