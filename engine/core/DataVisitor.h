#pragma once

namespace engine
{

class Ref;
class __Bool;
class __Integer;
class __Float;
class __Double;
class __String;
class __Array;
class __Dictionary;

/// Receives the reference-counted value objects by their class through
/// `acceptVisitor`. Every class-specific visit defaults to `visitObject`.
class DataVisitor
{
public:
    virtual ~DataVisitor() = default;

    /// Any object without a more specific visit.
    virtual void visitObject(const Ref* object) = 0;

    virtual void visit(const __Bool* value);
    virtual void visit(const __Integer* value);
    virtual void visit(const __Float* value);
    virtual void visit(const __Double* value);
    virtual void visit(const __String* value);
    virtual void visit(const __Array* value);
    virtual void visit(const __Dictionary* value);
};

} // namespace engine
