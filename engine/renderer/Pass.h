#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/VertexAttribBinding.h"

namespace engine
{

struct RenderContext;

class Technique;

/// One draw of a technique: a program state, the mesh's attribute binding
/// and, as a render state, the texture and state block of the draw. Its
/// parent render state is its technique, whose parent is the material.
/// Engine thread only.
class Pass : public RenderState
{
public:
    /// A pass of `technique` (borrowed: the technique holds its passes);
    /// autoreleased.
    static Pass* create(Technique* technique);

    /// Retained; null: the material's node program state is used.
    void setGLProgramState(GLProgramState* state) { m_glProgramState.reset(state); }
    GLProgramState* getGLProgramState() const { return m_glProgramState.get(); }
    /// Retained; may be null (the caller binds the buffers).
    void setVertexAttribBinding(VertexAttribBinding* binding) { m_vertexAttribBinding.reset(binding); }
    VertexAttribBinding* getVertexAttribBinding() const { return m_vertexAttribBinding.get(); }
    Technique* getTechnique() const { return m_technique; }

    /// Binds the attributes (when asked and there is a binding), then the
    /// program with its built-in uniforms for `modelView` in `context` and
    /// its uniform values, then the render-state chain.
    void bind(const RenderContext& context, const Mat4& modelView, bool bindAttributes);
    /// The same, attributes included.
    void bind(const RenderContext& context, const Mat4& modelView);
    /// Returns the render state to the defaults and unbinds the attributes.
    void unbind();

private:
    Pass() = default;

    Technique* m_technique = nullptr; // the owner
    RefPtr<GLProgramState> m_glProgramState;
    RefPtr<VertexAttribBinding> m_vertexAttribBinding;
};

} // namespace engine
