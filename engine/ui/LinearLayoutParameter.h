#pragma once

#include "engine/ui/LayoutParameter.h"

namespace engine::ui
{

/// A child's place in a vertical or horizontal list: its margin and which
/// side (or centre) of the cross axis it keeps to.
class LinearLayoutParameter : public LayoutParameter
{
public:
    enum class LinearGravity
    {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    /// Null when allocation fails.
    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { m_linearGravity = gravity; }
    LinearGravity getGravity() const { return m_linearGravity; }

    LayoutParameter* makeEmptyCopy() override;
    void copyFrom(LayoutParameter* model) override;

protected:
    LinearLayoutParameter();

private:
    LinearGravity m_linearGravity = LinearGravity::NONE;
};

} // namespace engine::ui
