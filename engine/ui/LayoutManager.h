#pragma once

#include "engine/core/Ref.h"

namespace engine::ui
{

class LayoutProtocol;

/// Moves the child widgets of a layout, once per layout pass; never resizes
/// them. A new manager is made for every pass.
class LayoutManager : public Ref
{
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

} // namespace engine::ui
