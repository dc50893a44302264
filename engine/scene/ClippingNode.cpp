/*
 * Renders a node's children through a stencil mask. visit queues a group of render commands in
 * this order: one starts the clip with the inverted flag, the stencil subtree is visited, one
 * marks the end of the stencil's drawing, then the children and this node's own draw follow, and a
 * last command ends the clip. The renderer runs these commands after visit returns, so their
 * lambdas read this node's state at that later time. The stencil is not one of the children, so
 * the lifecycle and camera-mask overrides pass each call on to it by hand.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/core/Create.h"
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

// Points the node and its whole subtree at one program, skipping null children; visit uses it to
// put the stencil tree on the alpha-test program.
void setProgramRecursively(Node* node, GLProgram* program)
{
    node->setGLProgram(program);
    for (Node* child : node->getChildren())
    {
        if (child)
            setProgramRecursively(child, program);
    }
}

} // namespace

ClippingNode* ClippingNode::create()
{
    auto* node = new (std::nothrow) ClippingNode();
    // init runs only when allocation succeeded; the second argument is false when either step
    // fails.
    return finishCreate(node, node && node->init());
}

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode()
{
    // Only the stencil's actions are stopped here; the RefPtr member releases the stencil
    // afterwards.
    if (m_stencil)
        m_stencil->stopAllActions();
}

bool ClippingNode::init()
{
    return initWithStencil(nullptr);
}

bool ClippingNode::initWithStencil(Node* stencil)
{
    // A null stencil is accepted, and visit then shows the children only when inverted. Each init
    // puts the threshold and inversion back to their defaults.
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
    return StencilClip::getCurrentLayer();
}

// The stencil follows the node as a child would, held across each notice: its own may drop it.

void ClippingNode::onEnter()
{
    // Node's enter runs first, so the stencil is entered after this node; the exit overrides below
    // run in mirror order, stencil before the node.
    Node::onEnter();
    enterOwned(m_stencil.get());
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    sendTransitionFinishedTo(m_stencil.get());
}

void ClippingNode::onExitTransitionDidStart()
{
    sendExitStartTo(m_stencil.get());
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    sendExitTo(m_stencil.get());
    Node::onExit();
}

void ClippingNode::setCameraMask(uint16_t mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    // Passed on by hand because the stencil is not a child, so it renders for the same cameras as
    // this node.
    if (m_stencil)
        m_stencil->setCameraMask(mask, applyChildren);
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // With no children to clip, nothing is queued, not even the stencil.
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

    // Pushed and loaded so that anything drawing during the visit sees this node's modelview; the
    // pop at the end of visit keeps the stack balanced.
    m_director->pushMatrix(MatrixStackType::MODELVIEW);
    m_director->loadMatrix(MatrixStackType::MODELVIEW, m_modelViewTransform);

    m_groupCommand.init(m_globalZOrder);
    renderer->addCommand(&m_groupCommand);
    renderer->pushGroup(m_groupCommand.getRenderQueueID());

    m_beforeVisitCommand.init(m_globalZOrder);
    // Runs when the renderer executes the group, so it reads m_inverted then, not at visit time.
    m_beforeVisitCommand.func = [this]() { m_stencilClip.begin(m_inverted); };
    renderer->addCommand(&m_beforeVisitCommand);

    // The uniform is set at once, and the program stays on the stencil subtree afterward, even if
    // the threshold is later raised back to 1.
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
    // Held: its visit may drop it.
    const RefPtr<Node> stencil = m_stencil;
    stencil->visit(renderer, m_modelViewTransform, flags);

    m_afterDrawStencilCommand.init(m_globalZOrder);
    m_afterDrawStencilCommand.func = [this]() { m_stencilClip.afterStencil(); };
    renderer->addCommand(&m_afterDrawStencilCommand);

    // The first loop relies on this sorted order and stops at the first child whose local z is
    // zero or more; the negative ones draw beneath this node's own draw.
    sortAllChildren();
    // A retaining copy: a child's draw may take siblings away.
    const Vector<Node*> children = m_children;
    const ssize_t count = children.size();
    ssize_t i = 0;
    for (; i < count; ++i)
    {
        Node* child = children.at(i);
        // A null entry also ends this loop; the second loop skips nulls and goes on.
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
    m_afterVisitCommand.func = [this]() { m_stencilClip.end(); };
    // Ends the clip after the last child's commands, inside the same group.
    renderer->addCommand(&m_afterVisitCommand);

    renderer->popGroup();
    m_director->popMatrix(MatrixStackType::MODELVIEW);
}

} // namespace engine
