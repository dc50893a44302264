/*
 * Places a layout's widget children from their relative parameters over repeated passes.
 * collectWidgets gathers the widgets, clears each parameter's placed flag and counts them. Each
 * pass of doLayout positions every unplaced widget whose alignment is to the parent, or whose
 * reference sibling is already placed, then adds its margin. calculateFinalPosition turns an
 * alignment into an anchor-point position, from the layout's size or from the reference's edges.
 * There are as many passes as widgets, so an acyclic chain of references resolves in any child
 * order. Widgets still waiting after the last pass keep their old positions.
 */
#include "engine/ui/RelativeLayoutManager.h"

#include "engine/core/Create.h"
#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/Widget.h"

#include <new>

namespace engine::ui
{

namespace
{

using Align = RelativeLayoutParameter::RelativeAlign;

// Null for a widget that has no layout parameter of the relative type.
RelativeLayoutParameter* relativeParameterOf(const Widget* widget)
{
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter(LayoutParameter::Type::RELATIVE));
}

// The margin's share for each alignment.
Vec2 applyMargin(Align align, const Margin& margin, Vec2 position)
{
    // Left-aligned places add margin.left and right-aligned ones subtract margin.right. Top ones
    // subtract margin.top and bottom ones add margin.bottom, since y grows upward. Example:
    // PARENT_TOP_LEFT with left 5 and top 8 moves (10, 90) to (15, 82).
    switch (align)
    {
    case Align::PARENT_TOP_LEFT:
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
    case Align::LOCATION_BELOW_LEFTALIGN:
        position.x += margin.left;
        position.y -= margin.top;
        break;
    // NONE takes only the left margin, though calculateFinalPosition places it like
    // PARENT_TOP_LEFT.
    case Align::NONE:
    case Align::PARENT_LEFT_CENTER_VERTICAL:
    case Align::LOCATION_RIGHT_OF_CENTER:
        position.x += margin.left;
        break;
    case Align::PARENT_LEFT_BOTTOM:
    case Align::LOCATION_ABOVE_LEFTALIGN:
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
        position.x += margin.left;
        position.y += margin.bottom;
        break;
    case Align::PARENT_TOP_RIGHT:
    case Align::LOCATION_LEFT_OF_TOPALIGN:
    case Align::LOCATION_BELOW_RIGHTALIGN:
        position.x -= margin.right;
        position.y -= margin.top;
        break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
    case Align::LOCATION_LEFT_OF_CENTER:
        position.x -= margin.right;
        break;
    case Align::PARENT_RIGHT_BOTTOM:
    case Align::LOCATION_ABOVE_RIGHTALIGN:
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
        position.x -= margin.right;
        position.y += margin.bottom;
        break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
    case Align::LOCATION_BELOW_CENTER:
        position.y -= margin.top;
        break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
    case Align::LOCATION_ABOVE_CENTER:
        position.y += margin.bottom;
        break;
    // A centred widget ignores all four margins.
    case Align::CENTER_IN_PARENT:
        break;
    }
    return position;
}

} // namespace

RelativeLayoutManager* RelativeLayoutManager::create()
{
    auto* manager = new (std::nothrow) RelativeLayoutManager();
    // Nothing here can fail after allocation, so creation passes true.
    return finishCreate(manager, true);
}

void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout)
{
    // Drops widgets left from an earlier layout before counting again.
    m_widgetChildren.clear();
    m_unlayoutChildCount = 0;
    for (Node* node : layout->getLayoutElements())
    {
        auto* widget = dynamic_cast<Widget*>(node);
        // Nodes that are not widgets are neither counted nor placed.
        if (!widget)
            continue;
        // Clearing the flag makes every widget wait again in this layout. Widgets without a
        // relative parameter are still counted and so add a pass.
        if (RelativeLayoutParameter* parameter = relativeParameterOf(widget))
            parameter->setPut(false);
        ++m_unlayoutChildCount;
        m_widgetChildren.pushBack(widget);
    }
}

Widget* RelativeLayoutManager::findReference(const RelativeLayoutParameter* parameter) const
{
    const std::string& name = parameter->getRelativeToWidgetName();
    // An empty name means no reference; the caller then places the widget at (0, 0) before its
    // margin.
    if (name.empty())
        return nullptr;
    for (Widget* widget : m_widgetChildren)
    {
        const RelativeLayoutParameter* candidate = relativeParameterOf(widget);
        // The first sibling in child order whose own relative name matches is used.
        if (candidate && candidate->getRelativeName() == name)
            return widget;
    }
    return nullptr;
}

bool RelativeLayoutManager::calculateFinalPosition(Widget* widget, const Size& layoutSize, Vec2* position)
{
    const RelativeLayoutParameter* parameter = relativeParameterOf(widget);
    const Vec2& anchor = widget->getAnchorPoint();
    const Size& size = widget->getContentSize();
    const float ax = anchor.x;
    const float ay = anchor.y;
    const float cw = size.width;
    const float ch = size.height;
    const int align = static_cast<int>(parameter->getAlign());
    float x = 0.0f;
    float y = 0.0f;

    // Values 0 to 9 align to the parent. Their cell in a 3x3 grid is read row by row from the top
    // left.
    if (align <= 9)
    {
        // No alignment places like the top-left one (before its margin).
        const int cell = align == 0 ? 1 : align;
        const int column = (cell - 1) % 3; // left, centre, right
        const int row = (cell - 1) / 3;    // top, middle, bottom
        // Each entry puts the anchor so that the widget's left edge, centre or right edge meets
        // the layout's. Example: layout 200x100, widget 40x20, anchor (0.5, 0.5).
        // PARENT_RIGHT_BOTTOM (cell 9, column 2, row 2) gives x = 200 - 20 = 180 and y = 10.
        const float columnX[3] = {ax * cw, layoutSize.width / 2.0f - (0.5f - ax) * cw,
                                  layoutSize.width - (1.0f - ax) * cw};
        const float rowY[3] = {layoutSize.height - (1.0f - ay) * ch, layoutSize.height / 2.0f - (0.5f - ay) * ch,
                               ay * ch};
        x = columnX[column];
        y = rowY[row];
    }
    else
    {
        Widget* reference = findReference(parameter);
        // Without a reference the widget is still placed, at (0, 0) before its margin.
        if (reference)
        {
            const RelativeLayoutParameter* referenceParameter = relativeParameterOf(reference);
            // Returning false makes doLayout retry this widget in a later pass.
            if (referenceParameter && !referenceParameter->isPut())
                return false;
            // The reference's edges come from the position an earlier step gave it, margin
            // included.
            const float left = reference->getLeftEdge();
            const float right = reference->getRightEdge();
            const float top = reference->getTopEdge();
            const float bottom = reference->getBottomEdge();
            const float rw = reference->getContentSize().width;
            const float rh = reference->getContentSize().height;
            switch (static_cast<Align>(align))
            {
            case Align::LOCATION_ABOVE_LEFTALIGN:
                // Example: reference left 10 and top 60, widget 40x20 with anchor (0.5, 0.5). This
                // gives x = 30 and y = 70: the widget's left edge is at 10 and its bottom sits on
                // the reference's top.
                x = left + ax * cw;
                y = top + ay * ch;
                break;
            case Align::LOCATION_ABOVE_CENTER:
                // Equals the reference's centre x plus (ax - 0.5) * cw, so the widget's centre
                // lines up over the reference's centre.
                x = left + rw / 2.0f + ax * cw - cw / 2.0f;
                y = top + ay * ch;
                break;
            case Align::LOCATION_ABOVE_RIGHTALIGN:
                x = right - (1.0f - ax) * cw;
                y = top + ay * ch;
                break;
            case Align::LOCATION_LEFT_OF_TOPALIGN:
                x = left - (1.0f - ax) * cw;
                y = top - (1.0f - ay) * ch;
                break;
            case Align::LOCATION_LEFT_OF_CENTER:
                x = left - (1.0f - ax) * cw;
                y = bottom + rh / 2.0f + ay * ch - ch / 2.0f;
                break;
            case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
                x = left - (1.0f - ax) * cw;
                y = bottom + ay * ch;
                break;
            case Align::LOCATION_RIGHT_OF_TOPALIGN:
                x = right + ax * cw;
                y = top - (1.0f - ay) * ch;
                break;
            case Align::LOCATION_RIGHT_OF_CENTER:
                x = right + ax * cw;
                y = bottom + rh / 2.0f + ay * ch - ch / 2.0f;
                break;
            case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
                x = right + ax * cw;
                y = bottom + ay * ch;
                break;
            case Align::LOCATION_BELOW_LEFTALIGN:
                x = left + ax * cw;
                y = bottom - (1.0f - ay) * ch;
                break;
            case Align::LOCATION_BELOW_CENTER:
                x = left + rw / 2.0f + ax * cw - cw / 2.0f;
                y = bottom - (1.0f - ay) * ch;
                break;
            case Align::LOCATION_BELOW_RIGHTALIGN:
                x = right - (1.0f - ax) * cw;
                y = bottom - (1.0f - ay) * ch;
                break;
            default:
                break;
            }
        }
    }
    *position = Vec2(x, y);
    return true;
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    collectWidgets(layout);
    // Each pass places every widget whose reference is ready. A widget placed early in a pass
    // already serves as a reference to later widgets in the same pass.
    while (m_unlayoutChildCount > 0)
    {
        for (Widget* widget : m_widgetChildren)
        {
            RelativeLayoutParameter* parameter = relativeParameterOf(widget);
            // Widgets without a relative parameter, and those already placed, are skipped.
            if (!parameter || parameter->isPut())
                continue;
            Vec2 position;
            // Its reference is not placed yet; it waits for the next pass.
            if (!calculateFinalPosition(widget, layoutSize, &position))
                continue;
            // The margin is added after the alignment position, and only then is the widget marked
            // as placed.
            widget->setPosition(applyMargin(parameter->getAlign(), parameter->getMargin(), position));
            parameter->setPut(true);
        }
        // Each pass is counted whether or not it placed anything, so the loop always ends after as
        // many passes as there are widgets.
        --m_unlayoutChildCount;
    }
    // The manager keeps no widgets between layouts.
    m_widgetChildren.clear();
}

} // namespace engine::ui
