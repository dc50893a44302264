#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"

namespace engine
{

class DataVisitor;

/// A reference-counted 64-bit double; the property-list converters recognise it.
class __Double : public Ref, public Clonable
{
public:
    /// A new autoreleased holder of `value`.
    static __Double* create(double value);

    explicit __Double(double value) : m_value(value) {}

    double getValue() const { return m_value; }

    virtual void acceptVisitor(DataVisitor& visitor);
    /// A new autoreleased holder of the same value.
    __Double* clone() const override;

private:
    double m_value;
};

} // namespace engine
