#include "engine/scene/ClippingNode.h"

#include "engine/core/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"

#include <new>

namespace engine
{

namespace
{

// Raised and lowered by the render commands, so it follows render order.
int s_layer = -1;

void setProgramRecursively(Node* node, GLProgram* program)
{
    node->setGLProgram(program);
    for (Node* child : node->getChildren())
    {
        if (child)
            setProgramRecursively(child, program);
    }
}

void setDefaultDepthWrite(bool enabled)
{
    if (RenderState::StateBlock::_defaultState)
        RenderState::StateBlock::_defaultState->setDepthWrite(enabled);
}

} // namespace

ClippingNode* ClippingNode::create()
{
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init())
    {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode()
{
    if (m_stencil)
        m_stencil->stopAllActions();
}

bool ClippingNode::init()
{
    return initWithStencil(nullptr);
}

bool ClippingNode::initWithStencil(Node* stencil)
{
    m_stencil.reset(stencil);
    m_alphaThreshold = 1.0f;
    m_inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    // reset retains the new node before releasing the old one.
    m_stencil.reset(stencil);
}

int ClippingNode::getCurrentLayer()
{
    return s_layer;
}

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (m_stencil)
        m_stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (m_stencil)
        m_stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart()
{
    if (m_stencil)
        m_stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (m_stencil)
        m_stencil->onExit();
    Node::onExit();
}

void ClippingNode::setCameraMask(uint16_t mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (m_stencil)
        m_stencil->setCameraMask(mask, applyChildren);
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!m_visible || !hasChildrenToClip())
        return;
    if (!m_stencil)
    {
        // Nothing to clip against: no shape means nothing shows, and its
        // inverse means everything does.
        if (m_inverted)
            Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!renderer)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    m_director->pushMatrix(MatrixStackType::MODELVIEW);
    m_director->loadMatrix(MatrixStackType::MODELVIEW, m_modelViewTransform);

    m_groupCommand.init(m_globalZOrder);
    renderer->addCommand(&m_groupCommand);
    renderer->pushGroup(m_groupCommand.getRenderQueueID());

    m_beforeVisitCommand.init(m_globalZOrder);
    m_beforeVisitCommand.func = [this]() { onBeforeVisit(); };
    renderer->addCommand(&m_beforeVisitCommand);

    if (m_alphaThreshold < 1.0f)
    {
        GLProgram* program =
            GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
        if (program)
        {
            const GLint location = program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
            program->use();
            program->setUniformLocationWith1f(location, m_alphaThreshold);
            setProgramRecursively(m_stencil.get(), program);
        }
        else
        {
            logOnce("ClippingNode.alphaTest", LogLevel::Error,
                    "ClippingNode: alpha-test program missing; stencil drawn with its own programs");
        }
    }
    m_stencil->visit(renderer, m_modelViewTransform, flags);

    m_afterDrawStencilCommand.init(m_globalZOrder);
    m_afterDrawStencilCommand.func = [this]() { onAfterDrawStencil(); };
    renderer->addCommand(&m_afterDrawStencilCommand);

    sortAllChildren();
    // A retaining copy: a child's draw may take siblings away.
    const Vector<Node*> children = m_children;
    const ssize_t count = children.size();
    ssize_t i = 0;
    for (; i < count; ++i)
    {
        Node* child = children.at(i);
        if (!child || child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, m_modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera())
        draw(renderer, m_modelViewTransform, flags);
    for (; i < count; ++i)
    {
        if (Node* child = children.at(i))
            child->visit(renderer, m_modelViewTransform, flags);
    }

    m_afterVisitCommand.init(m_globalZOrder);
    m_afterVisitCommand.func = [this]() { onAfterVisit(); };
    renderer->addCommand(&m_afterVisitCommand);

    renderer->popGroup();
    m_director->popMatrix(MatrixStackType::MODELVIEW);
}

void ClippingNode::onBeforeVisit()
{
    ++s_layer;

    GLint value = 0;
    m_savedStencilTest = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    m_savedWriteMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    m_savedFunc = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_REF, &m_savedRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    m_savedValueMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    m_savedFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    m_savedDepthFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    m_savedDepthPass = static_cast<GLenum>(value);

    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    m_clipping = s_layer < stencilBits && s_layer < 31;
    glEnable(GL_STENCIL_TEST);
    if (!m_clipping)
    {
        logOnce("ClippingNode.depth", LogLevel::Warning,
                "ClippingNode: nesting level %d exceeds the %d stencil bits; that level is not clipped", s_layer + 1,
                stencilBits);
        // The stencil must still stay out of the colour buffer.
        glStencilFunc(GL_NEVER, 0, 0);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilMask(0);
        return;
    }

    const GLint layerMask = 1 << s_layer;
    m_mask = layerMask | (layerMask - 1);
    glStencilMask(static_cast<GLuint>(layerMask));

    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    m_savedDepthWrite = depthWrite;
    glDepthMask(GL_FALSE);
    setDefaultDepthWrite(false);

    // Clear this layer's bit over the whole screen (set it, inverted).
    glStencilFunc(GL_NEVER, layerMask, static_cast<GLuint>(layerMask));
    glStencilOp(m_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuad();

    // The stencil's draws then only set (inverted: clear) the bit.
    glStencilFunc(GL_NEVER, layerMask, static_cast<GLuint>(layerMask));
    glStencilOp(m_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterDrawStencil()
{
    if (!m_clipping)
    {
        // Children get the enclosing levels' test only.
        glStencilFunc(m_savedFunc, m_savedRef, m_savedValueMask);
        glStencilOp(m_savedFail, m_savedDepthFail, m_savedDepthPass);
        glStencilMask(m_savedWriteMask);
        if (!m_savedStencilTest)
            glDisable(GL_STENCIL_TEST);
        return;
    }
    glDepthMask(m_savedDepthWrite);
    setDefaultDepthWrite(m_savedDepthWrite != GL_FALSE);
    glStencilFunc(GL_EQUAL, m_mask, static_cast<GLuint>(m_mask));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterVisit()
{
    glStencilFunc(m_savedFunc, m_savedRef, m_savedValueMask);
    glStencilOp(m_savedFail, m_savedDepthFail, m_savedDepthPass);
    glStencilMask(m_savedWriteMask);
    if (!m_savedStencilTest)
        glDisable(GL_STENCIL_TEST);
    --s_layer;
}

void ClippingNode::drawFullScreenQuad()
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (!program)
        return;
    // Corners given straight in clip space.
    RenderContext context = RenderContext::current();
    context.projection = Mat4::IDENTITY;
    program->use();
    program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 1.0f, 1.0f, 1.0f, 1.0f);
    program->setUniformsForBuiltins(context, Mat4::IDENTITY);

    static const GLfloat kCorners[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);

    if (context.renderer)
    {
        context.renderer->addDrawnBatches(1);
        context.renderer->addDrawnVertices(4);
    }
}

} // namespace engine
