#pragma once

#include "engine/ui/LayoutParameter.h"

#include <string>

namespace engine::ui
{

/// A child's place in a relative layout: an alignment against the parent
/// (1..9) or against the sibling whose own relative name is the anchor name
/// (10..21), plus the margin.
class RelativeLayoutParameter : public LayoutParameter
{
public:
    enum class RelativeAlign
    {
        NONE = 0,
        PARENT_TOP_LEFT,
        PARENT_TOP_CENTER_HORIZONTAL,
        PARENT_TOP_RIGHT,
        PARENT_LEFT_CENTER_VERTICAL,
        CENTER_IN_PARENT,
        PARENT_RIGHT_CENTER_VERTICAL,
        PARENT_LEFT_BOTTOM,
        PARENT_BOTTOM_CENTER_HORIZONTAL,
        PARENT_RIGHT_BOTTOM,
        LOCATION_ABOVE_LEFTALIGN,
        LOCATION_ABOVE_CENTER,
        LOCATION_ABOVE_RIGHTALIGN,
        LOCATION_LEFT_OF_TOPALIGN,
        LOCATION_LEFT_OF_CENTER,
        LOCATION_LEFT_OF_BOTTOMALIGN,
        LOCATION_RIGHT_OF_TOPALIGN,
        LOCATION_RIGHT_OF_CENTER,
        LOCATION_RIGHT_OF_BOTTOMALIGN,
        LOCATION_BELOW_LEFTALIGN,
        LOCATION_BELOW_CENTER,
        LOCATION_BELOW_RIGHTALIGN,
    };

    /// Null when allocation fails.
    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { m_relativeAlign = align; }
    RelativeAlign getAlign() const { return m_relativeAlign; }
    void setRelativeToWidgetName(const std::string& name) { m_relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return m_relativeWidgetName; }
    void setRelativeName(const std::string& name) { m_relativeLayoutName = name; }
    const std::string& getRelativeName() const { return m_relativeLayoutName; }
    /// Set by the relative manager during one pass.
    void setPut(bool put) { m_put = put; }
    bool isPut() const { return m_put; }

    LayoutParameter* makeEmptyCopy() override;
    void copyFrom(LayoutParameter* model) override;

protected:
    RelativeLayoutParameter();

private:
    RelativeAlign m_relativeAlign = RelativeAlign::NONE;
    std::string m_relativeWidgetName;
    std::string m_relativeLayoutName;
    bool m_put = false;
};

} // namespace engine::ui
