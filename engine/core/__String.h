#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"

#include <cstdarg>
#include <string>

namespace engine
{

class DataVisitor;

/// A reference-counted byte string (usually UTF-8). The data managers' property-list
/// tables hold their leaves in these.
class __String : public Ref, public Clonable
{
public:
    /// A new autoreleased string holding a copy of `text`.
    static __String* create(const std::string& text);
    /// A new autoreleased string formatted printf-style; output beyond 102,399 bytes
    /// is cut. Numbers use a decimal point whatever the process locale.
    static __String* createWithFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    __String() = default;
    /// Null gives an empty string.
    explicit __String(const char* text);
    explicit __String(const std::string& text);

    /// Replaces the text with the formatted output. False (text unchanged) when the
    /// 100 KiB work buffer cannot be allocated.
    bool initWithFormatAndValist(const char* format, va_list args);

    const char* getCString() const
    {
        return m_string.c_str();
    }
    const std::string& getString() const
    {
        return m_string;
    }
    /// Length in bytes.
    int length() const
    {
        return static_cast<int>(m_string.length());
    }

    /// 0 for an empty text, else the leading integer (0 when there is none).
    int intValue() const;
    /// 0 for an empty text, else the number read with at most 7 decimals.
    float floatValue() const;
    /// False for an empty text and for exactly "0" or "false"; true otherwise.
    bool boolValue() const;

    /// True for another __String with the same bytes.
    virtual bool isEqual(const Ref* object);
    virtual void acceptVisitor(DataVisitor& visitor);
    /// A new autoreleased string with a copy of the text.
    __String* clone() const override;

private:
    std::string m_string;
};

} // namespace engine
