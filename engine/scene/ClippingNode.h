#pragma once

#include "engine/core/RefPtr.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/scene/Node.h"
#include "engine/scene/StencilClip.h"

#include <GLES2/gl2.h>

namespace engine
{

/// Shows its children only where a stencil node draws (or, inverted, only
/// where it does not). Each clipping node being drawn claims one stencil bit,
/// from bit 0 for the outermost; children pass only where their own bit and
/// every enclosing node's bit are set. The stencil is not a child: it is
/// visited and forwarded the lifecycle calls by this node, entered and
/// exited as a child would be, and held across each call (its own notice
/// may drop it from this node).
///
/// Levels nested deeper than the stencil buffer has bits are not clipped
/// (logged once); a node with children and no stencil shows them only when
/// inverted. Engine thread only.
class ClippingNode : public Node
{
public:
    static ClippingNode* create();

    ~ClippingNode() override;

    bool init() override;
    virtual bool initWithStencil(Node* stencil);

    Node* getStencil() const { return m_stencil.get(); }
    void setStencil(Node* stencil);
    float getAlphaThreshold() const { return m_alphaThreshold; }
    /// Below 1, the stencil subtree is switched (for good) to the alpha-test
    /// program, so only pixels more opaque than this count.
    void setAlphaThreshold(float threshold) { m_alphaThreshold = threshold; }
    bool isInverted() const { return m_inverted; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    virtual bool hasChildrenToClip() const { return !m_children.empty(); }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    /// The stencil bit the innermost clipping node being drawn uses; -1
    /// outside any.
    static int getCurrentLayer();

protected:
    ClippingNode();

private:
    RefPtr<Node> m_stencil;
    float m_alphaThreshold = 1.0f;
    bool m_inverted = false;
    StencilClip m_stencilClip;

    GroupCommand m_groupCommand;
    CustomCommand m_beforeVisitCommand;
    CustomCommand m_afterDrawStencilCommand;
    CustomCommand m_afterVisitCommand;
};

} // namespace engine
