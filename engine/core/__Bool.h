#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"

namespace engine
{

class DataVisitor;

/// A reference-counted bool; the property-list converters recognise it.
class __Bool : public Ref, public Clonable
{
public:
    /// A new autoreleased holder of `value`.
    static __Bool* create(bool value);

    explicit __Bool(bool value) : m_value(value) {}

    bool getValue() const { return m_value; }

    virtual void acceptVisitor(DataVisitor& visitor);
    /// A new autoreleased holder of the same value.
    __Bool* clone() const override;

private:
    bool m_value;
};

} // namespace engine
