#include "engine/core/Utils.h"

#include <locale.h> // Required for: newlocale(), strtod_l()

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace engine::utils
{

namespace
{

// One "C" locale object for the process; never freed, like the locale tables themselves.
locale_t classicLocale()
{
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_locale;
}

} // namespace

double atof(const char* text)
{
    if (!text)
        return 0.0;

    constexpr size_t kBufferSize = 256;
    char buffer[kBufferSize];
    // Longer texts are cut, never left without a terminator.
    size_t length = strnlen(text, kBufferSize - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';

    const char* dot = std::strchr(buffer, '.');
    if (dot && dot - buffer < 248)
        buffer[dot - buffer + 8] = '\0';

    locale_t c = classicLocale();
    if (c == static_cast<locale_t>(0))
        return std::strtod(buffer, nullptr);
    return strtod_l(buffer, nullptr, c);
}

} // namespace engine::utils
