#pragma once

#include "engine/ui/LayoutManager.h"

namespace engine::ui
{

/// Lines the children up left to right in child order, each by its gravity across.
class LinearHorizontalLayoutManager : public LayoutManager
{
public:
    /// Null when allocation fails.
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    LinearHorizontalLayoutManager() = default;
};

} // namespace engine::ui
