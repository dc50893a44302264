#pragma once

#include "engine/scene/Node.h"

namespace engine
{

/// A node with a second, private child list for the parts a composite control
/// is built of. Protected children have this node as their parent, enter and
/// exit with it and always follow its displayed colour and opacity, but never
/// show up in getChildren, the lookups or removeAllChildren.
///
/// Drawn back to front: ordinary children with negative z, protected children
/// with negative z, the node itself, protected children with z >= 0, ordinary
/// children with z >= 0. Main thread only.
class ProtectedNode : public Node
{
public:
    static ProtectedNode* create();

    ~ProtectedNode() override;

    /// Adding refuses, with a log line, the same children addChild refuses.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    /// The first protected child with `tag`, or null.
    virtual Node* getProtectedChildByTag(int tag);
    /// Absent children are ignored, and so is one whose removal notices are
    /// under way (Node's rule holds for both lists).
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    /// Like removeAllChildrenWithCleanup, over the protected list.
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return m_protectedChildren; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

protected:
    ProtectedNode() = default;

    void markBelowUnclean() override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    Vector<Node*> m_protectedChildren;
    bool m_reorderProtectedChildDirty = false;
};

} // namespace engine
