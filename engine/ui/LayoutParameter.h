#pragma once

#include "engine/core/Ref.h"

namespace engine::ui
{

/// Space kept around a widget by the layout managers, in points.
struct Margin
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool operator==(const Margin& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const Margin& other) const { return !(*this == other); }
};

/// What a layout manager reads from a child widget: its margin, and in
/// subclasses how it is placed. A widget keeps one parameter per type.
class LayoutParameter : public Ref
{
public:
    enum class Type
    {
        NONE = 0,
        LINEAR = 1,
        RELATIVE = 2,
    };

    /// A parameter of type NONE; null when allocation fails.
    static LayoutParameter* create();

    ~LayoutParameter() override;

    void setMargin(const Margin& margin) { m_margin = margin; }
    const Margin& getMargin() const { return m_margin; }
    Type getLayoutType() const { return m_layoutParameterType; }

    /// A new autoreleased parameter of the same class with the same values.
    LayoutParameter* clone();
    /// A new autoreleased parameter of the same class with default values.
    virtual LayoutParameter* makeEmptyCopy();
    /// Takes over the model's margin (and, in subclasses, their own values).
    virtual void copyFrom(LayoutParameter* model);

protected:
    LayoutParameter() = default;

    Margin m_margin;
    Type m_layoutParameterType = Type::NONE;
};

} // namespace engine::ui
