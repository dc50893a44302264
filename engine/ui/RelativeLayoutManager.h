#pragma once

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vector.h"
#include "engine/ui/LayoutManager.h"

namespace engine::ui
{

class RelativeLayoutParameter;
class Widget;

/// Places each child by its relative alignment, against the layout or a
/// named sibling. A child aligned to a sibling not yet placed waits for a
/// later pass (one pass per child); children whose reference is never placed
/// keep their positions.
class RelativeLayoutManager : public LayoutManager
{
public:
    /// Null when allocation fails.
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    RelativeLayoutManager() = default;

    void collectWidgets(LayoutProtocol* layout);
    // The widget's position, or false when its reference is not placed yet.
    bool calculateFinalPosition(Widget* widget, const Size& layoutSize, Vec2* position);
    Widget* findReference(const RelativeLayoutParameter* parameter) const;

    ssize_t m_unlayoutChildCount = 0;
    Vector<Widget*> m_widgetChildren;
};

} // namespace engine::ui
