#pragma once

#include "engine/core/RefPtr.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Technique.h"

#include <sys/types.h> // Required for: ssize_t

#include <string>
#include <vector>

namespace engine
{

/// What a mesh is drawn with: techniques of passes, one technique current.
/// The root of the render-state chain of its techniques and passes.
/// Engine thread only.
class Material : public RenderState
{
public:
    /// A material without techniques; autoreleased.
    static Material* create();

    /// Retained; the first technique added becomes current. Nothing for null.
    void addTechnique(Technique* technique);
    /// The current technique, or null when there is none.
    Technique* getTechnique() const { return m_currentTechnique; }
    /// Makes the named technique current; false (nothing changed) when there is none of that name.
    bool setTechnique(const std::string& name);
    Technique* getTechniqueByName(const std::string& name) const;
    ssize_t getTechniqueCount() const { return static_cast<ssize_t>(m_techniques.size()); }

    /// The program state of the node the material is attached to (retained):
    /// what passes without a state of their own draw with.
    void setNodeGLProgramState(GLProgramState* state) { m_nodeGLProgramState.reset(state); }
    GLProgramState* getNodeGLProgramState() const { return m_nodeGLProgramState.get(); }

private:
    Material() = default;

    std::vector<RefPtr<Technique>> m_techniques;
    Technique* m_currentTechnique = nullptr; // one of m_techniques
    RefPtr<GLProgramState> m_nodeGLProgramState;
};

} // namespace engine
