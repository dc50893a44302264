#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"

namespace engine
{

class DataVisitor;

/// A reference-counted signed 32-bit integer.
class __Integer : public Ref, public Clonable
{
public:
    /// A new autoreleased holder of `value`.
    static __Integer* create(int value);

    explicit __Integer(int value) : m_value(value) {}

    int getValue() const { return m_value; }

    virtual void acceptVisitor(DataVisitor& visitor);
    /// A new autoreleased holder of the same value.
    __Integer* clone() const override;

private:
    int m_value;
};

} // namespace engine
