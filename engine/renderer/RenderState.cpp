/*
 * Implements state blocks and the render-state chain. Each StateBlock stores values and a bit mask
 * of the states it overrides. A setter sets the bit only when the value differs from the default:
 * blend on, ONE/ZERO, cull off, depth test on, depth write off, GL_LESS. The shared default block
 * mirrors what GL holds, and its bits mark states that may be away from the defaults.
 * RenderState::bind first resets dirty states that no block in its chain sets, then applies the
 * blocks from root to leaf.
 */
#include "engine/renderer/RenderState.h"

#include "engine/core/Create.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLStateCache.h"

#include <new>
#include <vector>

namespace engine
{

// Null until initialize, and both bindNoRestore and restore do nothing while it is null.
StaticRefPtr<RenderState::StateBlock> RenderState::StateBlock::_defaultState;

namespace
{

void enableCap(GLenum cap, bool enabled)
{
    if (enabled)
    {
        ENGINE_GL_TRACE("glEnable(%s)", detail::GLCallLog::enumName(cap).c_str());
        glEnable(cap);
    }
    else
    {
        ENGINE_GL_TRACE("glDisable(%s)", detail::GLCallLog::enumName(cap).c_str());
        glDisable(cap);
    }
}

void cullFace(GLenum side)
{
    ENGINE_GL_TRACE("glCullFace(%s)", detail::GLCallLog::enumName(side).c_str());
    glCullFace(side);
}

void frontFace(GLenum mode)
{
    ENGINE_GL_TRACE("glFrontFace(%s)", detail::GLCallLog::enumName(mode).c_str());
    glFrontFace(mode);
}

void depthMask(bool enabled)
{
    ENGINE_GL_TRACE("glDepthMask(%d)", enabled ? 1 : 0);
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

void depthFunc(GLenum function)
{
    ENGINE_GL_TRACE("glDepthFunc(%s)", detail::GLCallLog::enumName(function).c_str());
    glDepthFunc(function);
}

} // namespace

// --- StateBlock -------------------------------------------------------------

void RenderState::StateBlock::initialize()
{
    // A second call keeps the existing block.
    if (!_defaultState)
        _defaultState.adopt(new (std::nothrow) StateBlock());
}

void RenderState::StateBlock::terminate()
{
    _defaultState.reset();
}

RenderState::StateBlock* RenderState::StateBlock::create()
{
    auto* block = new (std::nothrow) StateBlock();
    return finishCreate(block, true);
}

void RenderState::StateBlock::setBit(uint64_t bit, bool set)
{
    if (set)
        m_bits |= bit;
    else
        m_bits &= ~bit;
}

void RenderState::StateBlock::updateBlendFuncBit()
{
    // Setting src to GL_SRC_ALPHA sets the bit; setting back to GL_ONE/GL_ZERO clears it, and the
    // block no longer overrides the blend function.
    setBit(RS_BLEND_FUNC, !(m_blendSrc == GL_ONE && m_blendDst == GL_ZERO));
}

void RenderState::StateBlock::setBlend(bool enabled)
{
    m_blendEnabled = enabled;
    // Inverted because blending on is the default value that restore puts back.
    setBit(RS_BLEND, !enabled);
}

void RenderState::StateBlock::setBlendSrc(GLenum factor)
{
    m_blendSrc = factor;
    updateBlendFuncBit();
}

void RenderState::StateBlock::setBlendDst(GLenum factor)
{
    m_blendDst = factor;
    updateBlendFuncBit();
}

void RenderState::StateBlock::setBlendFunc(GLenum src, GLenum dst)
{
    m_blendSrc = src;
    m_blendDst = dst;
    updateBlendFuncBit();
}

void RenderState::StateBlock::setCullFace(bool enabled)
{
    m_cullFaceEnabled = enabled;
    setBit(RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setDepthTest(bool enabled)
{
    m_depthTestEnabled = enabled;
    setBit(RS_DEPTH_TEST, !enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled)
{
    m_depthWriteEnabled = enabled;
    setBit(RS_DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(GLenum function)
{
    m_depthFunction = function;
    // Any function other than GL_LESS counts as an override.
    setBit(RS_DEPTH_FUNC, function != GL_LESS);
}

void RenderState::StateBlock::bind()
{
    // Restoring with this block's own bits resets every dirty state it does not set before it
    // applies its own values.
    restore(m_bits);
    bindNoRestore();
}

void RenderState::StateBlock::bindNoRestore()
{
    StateBlock* def = _defaultState.get();
    if (!def)
        return;

    // A state is written to GL only when this block overrides it and the default block's cached
    // value differs; the cache is then updated to match.
    if ((m_bits & RS_BLEND) && m_blendEnabled != def->m_blendEnabled)
    {
        enableCap(GL_BLEND, m_blendEnabled);
        def->m_blendEnabled = m_blendEnabled;
    }
    if ((m_bits & RS_BLEND_FUNC) && (m_blendSrc != def->m_blendSrc || m_blendDst != def->m_blendDst))
    {
        GL::blendFunc(m_blendSrc, m_blendDst);
        def->m_blendSrc = m_blendSrc;
        def->m_blendDst = m_blendDst;
    }
    if ((m_bits & RS_CULL_FACE) && m_cullFaceEnabled != def->m_cullFaceEnabled)
    {
        enableCap(GL_CULL_FACE, m_cullFaceEnabled);
        def->m_cullFaceEnabled = m_cullFaceEnabled;
    }
    if ((m_bits & RS_CULL_FACE_SIDE) && m_cullFaceSide != def->m_cullFaceSide)
    {
        cullFace(m_cullFaceSide);
        def->m_cullFaceSide = m_cullFaceSide;
    }
    if ((m_bits & RS_FRONT_FACE) && m_frontFace != def->m_frontFace)
    {
        frontFace(m_frontFace);
        def->m_frontFace = m_frontFace;
    }
    if ((m_bits & RS_DEPTH_TEST) && m_depthTestEnabled != def->m_depthTestEnabled)
    {
        enableCap(GL_DEPTH_TEST, m_depthTestEnabled);
        def->m_depthTestEnabled = m_depthTestEnabled;
    }
    if ((m_bits & RS_DEPTH_WRITE) && m_depthWriteEnabled != def->m_depthWriteEnabled)
    {
        depthMask(m_depthWriteEnabled);
        def->m_depthWriteEnabled = m_depthWriteEnabled;
    }
    if ((m_bits & RS_DEPTH_FUNC) && m_depthFunction != def->m_depthFunction)
    {
        depthFunc(m_depthFunction);
        def->m_depthFunction = m_depthFunction;
    }

    // Marks these states as possibly away from their defaults, so the next restore knows to reset
    // them.
    def->m_bits |= m_bits;
}

void RenderState::StateBlock::restore(uint64_t overrideBits)
{
    StateBlock* def = _defaultState.get();
    // Returns early when nothing outside the overrides is dirty: default bits RS_BLEND with
    // overrides RS_BLEND do nothing.
    if (!def || (def->m_bits & ~overrideBits) == 0)
        return;

    // A state is reset only when it is dirty and the caller is not about to set it.
    auto needsRestore = [def, overrideBits](uint64_t bit) { return (def->m_bits & bit) && !(overrideBits & bit); };

    if (needsRestore(RS_BLEND))
    {
        enableCap(GL_BLEND, true);
        def->m_bits &= ~RS_BLEND;
        def->m_blendEnabled = true;
    }
    if (needsRestore(RS_BLEND_FUNC))
    {
        // Through the cache: this disables GL_BLEND and marks blending as off
        // in this block when the cached pair differed.
        GL::blendFunc(GL_ONE, GL_ZERO);
        def->m_bits &= ~RS_BLEND_FUNC;
        def->m_blendSrc = GL_ONE;
        def->m_blendDst = GL_ZERO;
    }
    if (needsRestore(RS_CULL_FACE))
    {
        enableCap(GL_CULL_FACE, false);
        def->m_bits &= ~RS_CULL_FACE;
        def->m_cullFaceEnabled = false;
    }
    if (needsRestore(RS_CULL_FACE_SIDE))
    {
        cullFace(GL_BACK);
        def->m_bits &= ~RS_CULL_FACE_SIDE;
        def->m_cullFaceSide = GL_BACK;
    }
    if (needsRestore(RS_FRONT_FACE))
    {
        frontFace(GL_CCW);
        def->m_bits &= ~RS_FRONT_FACE;
        def->m_frontFace = GL_CCW;
    }
    if (needsRestore(RS_DEPTH_TEST))
    {
        enableCap(GL_DEPTH_TEST, true);
        def->m_bits &= ~RS_DEPTH_TEST;
        def->m_depthTestEnabled = true;
    }
    if (needsRestore(RS_DEPTH_WRITE))
    {
        // Depth write off is the default that restore puts back.
        depthMask(false);
        def->m_bits &= ~RS_DEPTH_WRITE;
        def->m_depthWriteEnabled = false;
    }
    if (needsRestore(RS_DEPTH_FUNC))
    {
        depthFunc(GL_LESS);
        def->m_bits &= ~RS_DEPTH_FUNC;
        def->m_depthFunction = GL_LESS;
    }
}

// --- RenderState ------------------------------------------------------------

void RenderState::bind(Pass*)
{
    // Only this state's own texture is bound; parents' textures are not.
    if (m_texture)
        GL::bindTexture2D(m_texture);

    uint64_t overrideBits = 0;
    // Collected from this state up to the root through m_parent.
    std::vector<RenderState*> chain;
    for (RenderState* state = this; state; state = state->m_parent)
    {
        chain.push_back(state);
        if (state->m_stateBlock)
            overrideBits |= state->m_stateBlock->getBits();
    }

    StateBlock::restore(overrideBits);

    // Applied root first and leaf last, so the nearer level wins: a root with GL_LEQUAL and a leaf
    // with GL_ALWAYS end with GL_ALWAYS.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if ((*it)->m_stateBlock)
            (*it)->m_stateBlock->bindNoRestore();
    }
}

} // namespace engine
