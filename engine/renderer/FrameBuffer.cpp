#include "engine/renderer/FrameBuffer.h"

#include "engine/core/Create.h"

#include <new>

namespace engine
{
namespace experimental
{

std::set<FrameBuffer*> FrameBuffer::_frameBuffers;
FrameBuffer* FrameBuffer::_defaultFBO = nullptr;

FrameBuffer::FrameBuffer()
{
    _frameBuffers.insert(this);
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view)
{
    if (_defaultFBO)
        return _defaultFBO;
    if (!view)
        return nullptr;
    auto* fbo = new (std::nothrow) FrameBuffer();
    if (!fbo)
        return nullptr;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    fbo->m_fbo = static_cast<GLuint>(bound);
    fbo->m_isDefault = true;
    _defaultFBO = finishCreate(fbo, true);
    return _defaultFBO;
}

FrameBuffer* FrameBuffer::create()
{
    auto* fbo = new (std::nothrow) FrameBuffer();
    if (!fbo)
        return nullptr;
    glGenFramebuffers(1, &fbo->m_fbo);
    return finishCreate(fbo, true);
}

FrameBuffer::~FrameBuffer()
{
    // The registry and the default pointer must not keep a dead object.
    _frameBuffers.erase(this);
    if (m_isDefault)
    {
        if (_defaultFBO == this)
            _defaultFBO = nullptr;
        return; // the view owns its surface's frame buffer
    }
    m_rt.reset();
    m_rtDepthStencil.reset();
    if (m_fbo != 0)
        glDeleteFramebuffers(1, &m_fbo);
    m_fbo = 0;
}

void FrameBuffer::applyDefaultFBO()
{
    if (_defaultFBO)
        _defaultFBO->applyFBO();
}

void FrameBuffer::clearAllFBOs()
{
    // A copy: nothing here should create or destroy a buffer, but the set must not change under the walk.
    const std::set<FrameBuffer*> buffers = _frameBuffers;
    for (FrameBuffer* fbo : buffers)
        fbo->clearFBO();
}

void FrameBuffer::applyFBO()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    if (m_fboBindingDirty && !m_isDefault)
    {
        if (m_rt && m_rt->getType() == RenderTargetBase::Type::Texture2D)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_rt->getTextureName(), 0);
        else
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      m_rt ? m_rt->getBuffer() : 0);
        const GLuint depthStencil = m_rtDepthStencil ? m_rtDepthStencil->getBuffer() : 0;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        m_fboBindingDirty = false;
    }
    // Incomplete buffers are bound all the same; the status is only queried.
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void FrameBuffer::clearFBO()
{
    applyFBO();
    glClearColor(m_clearColor.r, m_clearColor.g, m_clearColor.b, m_clearColor.a);
    glClearDepthf(m_clearDepth);
    glClearStencil(m_clearStencil);
    // The renderer leaves depth writes off between passes, and with them off
    // glClear keeps the old depth.
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    if (!depthWrite)
        glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!depthWrite)
        glDepthMask(GL_FALSE);
    applyDefaultFBO();
}

void FrameBuffer::attachRenderTarget(RenderTargetBase* renderTarget)
{
    if (m_isDefault)
        return;
    m_rt.reset(renderTarget);
    m_fboBindingDirty = true;
}

void FrameBuffer::attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget)
{
    if (m_isDefault)
        return;
    m_rtDepthStencil.reset(renderTarget);
    m_fboBindingDirty = true;
}

} // namespace experimental
} // namespace engine
