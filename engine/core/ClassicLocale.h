#pragma once

#include <locale.h> // Required for: locale_t

namespace engine::detail
{

/// The process's one "C" locale object, for the locale-taking C functions
/// (strtod_l). Null only when the C library could not create it.
locale_t classicLocale();

/// Puts the calling thread on the "C" locale for the object's lifetime, so printf-style
/// number formatting writes a decimal point whatever the process locale.
class ClassicLocaleScope
{
public:
    ClassicLocaleScope();
    ~ClassicLocaleScope();
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t m_previous;
};

} // namespace engine::detail
