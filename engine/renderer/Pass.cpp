/*
 * Prepares and undoes the GL state for one pass of a technique around a draw: vertex attributes, a
 * program state and the render state. create links the pass to its technique both as m_technique
 * and as its render-state parent. A pass without a program state of its own falls back to the node
 * state of its technique's material, and unbind restores the default render state before unbinding
 * attributes.
 */
#include "engine/renderer/Pass.h"

#include "engine/core/Create.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Technique.h"

#include <new>

namespace engine
{

Pass* Pass::create(Technique* technique)
{
    auto* pass = new (std::nothrow) Pass();
    if (!pass)
        return nullptr;
    pass->m_technique = technique;
    // Makes the technique the parent in the render-state chain.
    pass->setParent(technique);
    return finishCreate(pass, true);
}

void Pass::bind(const RenderContext& context, const Mat4& modelView)
{
    bind(context, modelView, true);
}

void Pass::bind(const RenderContext& context, const Mat4& modelView, bool bindAttributes)
{
    // MeshCommand passes true, so attributes are bound on every draw of every pass.
    if (bindAttributes && m_vertexAttribBinding)
        m_vertexAttribBinding->bind();

    GLProgramState* state = m_glProgramState.get();
    // Without a technique or material there is no fallback, and no program or uniforms are
    // applied.
    if (!state && m_technique && m_technique->getMaterial())
        state = m_technique->getMaterial()->getNodeGLProgramState();
    if (state)
    {
        state->applyGLProgram(context, modelView);
        // Uniforms are sent after the program is applied.
        state->applyUniforms();
    }
    RenderState::bind(this);
}

void Pass::unbind()
{
    RenderState::StateBlock::restore(0);
    if (m_vertexAttribBinding)
        m_vertexAttribBinding->unbind();
}

} // namespace engine
