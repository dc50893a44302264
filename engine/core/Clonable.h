#pragma once

namespace engine
{

/// Objects that can make a copy of themselves. The copy is a new object; for Ref
/// types it is autoreleased like every `create` result.
class Clonable
{
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

} // namespace engine
