#pragma once

#include "engine/ui/LayoutManager.h"

namespace engine::ui
{

/// Stacks the children top down in child order, each by its gravity across.
class LinearVerticalLayoutManager : public LayoutManager
{
public:
    /// Null when allocation fails.
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    LinearVerticalLayoutManager() = default;
};

} // namespace engine::ui
