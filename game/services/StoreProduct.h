#pragma once

#include <string>

namespace engine
{

/// One product as the store describes it in a products answer.
struct StoreProduct
{
    std::string productIdentifier;
    /// In the currency's units (yen, dollars).
    double price = 0.0;
    /// ISO 4217 code ("JPY"); empty: the locale's own currency.
    std::string currencyCode;
    /// ICU locale name of the price ("ja_JP").
    std::string priceLocale;
};

} // namespace engine
