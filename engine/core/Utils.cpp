#include "engine/core/Utils.h"

#include "engine/core/ClassicLocale.h"

#include <stdlib.h> // Required for: strtod_l()

#include <cstdlib>
#include <cstring>

namespace engine::utils
{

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

    locale_t c = detail::classicLocale();
    if (c == static_cast<locale_t>(0))
        return std::strtod(buffer, nullptr);
    return strtod_l(buffer, nullptr, c);
}

} // namespace engine::utils
