#pragma once

#include "engine/core/Rect.h"
#include "engine/scene/Node.h"

#include "game/screens/NodeBox.h"

#include <gtest/gtest.h>

#include <string>

namespace test
{

/// A stretch of the screen's heights, in world design points: [low, high].
struct Band
{
    float low = 0.0f;
    float high = 0.0f;
};

/// Whether `box` lies within `band` (heights only), with `slack` points to spare for rounding.
inline ::testing::AssertionResult insideBand(const engine::Rect& box, const Band& band, float slack = 0.01f)
{
    if (box.getMinY() >= band.low - slack && box.getMaxY() <= band.high + slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "spans " << box.getMinY() << ".." << box.getMaxY() << ", outside "
                                         << band.low << ".." << band.high;
}

/// Whether `node` with every shown node it holds lies within `band`; a null node fails.
inline ::testing::AssertionResult insideBand(const engine::Node* node, const Band& band, float slack = 0.01f)
{
    if (!node)
        return ::testing::AssertionFailure() << "no node";
    return insideBand(NodeBox::withDescendants(node, true), band, slack) << " (" << node->getName() << ")";
}

} // namespace test
