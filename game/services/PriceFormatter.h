#pragma once

#include <string>

namespace engine
{

/// Display prices as the store shows them: ICU's currency format of the
/// price's locale.
class PriceFormatter
{
public:
    /// `price` in `currencyCode` (empty: the locale's currency) written the way
    /// `locale` ("ja_JP", "de_DE") writes amounts: "￥120", "$0.99", "1,09 €".
    /// Empty (logged) when ICU cannot format it.
    static std::string format(double price, const std::string& locale, const std::string& currencyCode);

    /// The price rounded to two decimals through "%.02f" and read back in the
    /// C locale, as the numeric price of a price list.
    static float roundedPrice(double price);
};

} // namespace engine
