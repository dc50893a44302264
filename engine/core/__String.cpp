/*
 * Wraps a std::string in a reference-counted object whose factories autorelease it, formats
 * printf-style through StringUtils::vformat, and reads the text as numbers or a boolean. A null C
 * string constructs an empty string. isEqual matches only another __String with identical text.
 */
#include "engine/core/__String.h"

#include "engine/core/DataVisitor.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Utils.h"

#include <cstdlib>
#include <new>

namespace engine
{

__String* __String::create(const std::string& text)
{
    auto* object = new (std::nothrow) __String(text);
    if (object)
        object->autorelease();
    return object;
}

__String* __String::createWithFormat(const char* format, ...)
{
    __String* object = create("");
    if (!object)
        return nullptr;
    va_list args;
    va_start(args, format);
    // The formatting result is not checked, so a failed format still returns the object.
    object->initWithFormatAndValist(format, args);
    va_end(args);
    return object;
}

__String::__String(const char* text) : m_string(text ? text : "") {}

__String::__String(const std::string& text) : m_string(text) {}

bool __String::initWithFormatAndValist(const char* format, va_list args)
{
    return StringUtils::vformat(m_string, format, args);
}

int __String::intValue() const
{
    if (m_string.empty())
        return 0;
    // atoi reads a leading integer: "12abc" gives 12 and "abc" gives 0.
    return std::atoi(m_string.c_str());
}

float __String::floatValue() const
{
    if (m_string.empty())
        return 0.0f;
    return static_cast<float>(utils::atof(m_string.c_str()));
}

bool __String::boolValue() const
{
    // Only empty text, "0" and "false" read as false; "False" or "0.0" read as true.
    return !m_string.empty() && m_string != "0" && m_string != "false";
}

bool __String::isEqual(const Ref* object)
{
    const auto* other = dynamic_cast<const __String*>(object);
    return other && other->m_string == m_string;
}

void __String::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__String* __String::clone() const
{
    return create(m_string);
}

} // namespace engine
