#include "engine/core/ClassicLocale.h"

namespace engine::detail
{

locale_t classicLocale()
{
    // Never freed, like the C library's own locale tables.
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_locale;
}

ClassicLocaleScope::ClassicLocaleScope() : m_previous(static_cast<locale_t>(0))
{
    locale_t c = classicLocale();
    if (c != static_cast<locale_t>(0))
        m_previous = uselocale(c);
}

ClassicLocaleScope::~ClassicLocaleScope()
{
    if (m_previous != static_cast<locale_t>(0))
        uselocale(m_previous);
}

} // namespace engine::detail
