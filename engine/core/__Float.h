#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"

namespace engine
{

class DataVisitor;

/// A reference-counted 32-bit float.
class __Float : public Ref, public Clonable
{
public:
    /// A new autoreleased holder of `value`.
    static __Float* create(float value);

    explicit __Float(float value) : m_value(value) {}

    float getValue() const { return m_value; }

    virtual void acceptVisitor(DataVisitor& visitor);
    /// A new autoreleased holder of the same value.
    __Float* clone() const override;

private:
    float m_value;
};

} // namespace engine
