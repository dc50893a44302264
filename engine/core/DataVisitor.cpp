/*
 * Gives each value class's visit a default that forwards the pointer, as a const Ref*, to
 * visitObject, so a visitor overrides only the classes it treats specially and every other class
 * reaches its one catch-all.
 */
#include "engine/core/DataVisitor.h"

#include "engine/core/__Array.h"
#include "engine/core/__Bool.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__Double.h"
#include "engine/core/__Float.h"
#include "engine/core/__Integer.h"
#include "engine/core/__String.h"

namespace engine
{

void DataVisitor::visit(const __Bool* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __Integer* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __Float* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __Double* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __String* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __Array* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __Dictionary* value)
{
    visitObject(value);
}

} // namespace engine
