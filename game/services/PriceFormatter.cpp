/*
 * Turns a store price into display text with ICU's currency formatter for a given locale. It also
 * rounds a price to two decimals by printing it and reading it back in the C locale, so the result
 * does not depend on the process locale.
 */
#include "game/services/PriceFormatter.h"

#include "engine/core/ClassicLocale.h"
#include "engine/core/Log.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine
{

std::string PriceFormatter::format(double price, const std::string& locale, const std::string& currencyCode)
{
    std::string name = locale;
    // The currency goes in as a locale keyword: "ja_JP" with "JPY" becomes "ja_JP@currency=JPY".
    // An empty code leaves the locale's own currency.
    if (!currencyCode.empty())
        name += "@currency=" + currencyCode;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> formatter(
        icu::NumberFormat::createCurrencyInstance(icu::Locale::createCanonical(name.c_str()), status));
    if (U_FAILURE(status) || !formatter)
    {
        logWarning("PriceFormatter: no currency format for locale '%s' (%s)", name.c_str(), u_errorName(status));
        return std::string();
    }
    icu::UnicodeString text;
    formatter->format(price, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

float PriceFormatter::roundedPrice(double price)
{
    char text[64];
    {
        detail::ClassicLocaleScope classic;
        // The "%.02f" print does the rounding, for example 1.234 prints as "1.23".
        std::snprintf(text, sizeof text, "%.02f", price);
    }
    // Reading the text back in the classic locale keeps '.' as the decimal separator, so "1.23"
    // becomes 1.23f.
    return strtof_l(text, nullptr, detail::classicLocale());
}

} // namespace engine
