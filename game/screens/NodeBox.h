#pragma once

#include "engine/core/Rect.h"

namespace engine
{
class Node;
}

/// Boxes of nodes in world space (design points), for screens that keep one node clear of another.
/// Nodes are taken as neither rotated nor skewed. Engine thread only.
class NodeBox
{
public:
    /// The node's content box.
    static engine::Rect world(const engine::Node* node);
    /// The node's box with those of its descendants: all of them, or the shown ones only (a hidden child and
    /// what it holds do not count).
    static engine::Rect withDescendants(const engine::Node* node, bool shownOnly);
};
