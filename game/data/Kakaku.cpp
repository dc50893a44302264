/*
 * Sets a price record's numeric price and its display text in one call.
 */
#include "game/data/Kakaku.h"

Kakaku* Kakaku::initWithPrice(float price, const std::string& text)
{
    setPrice(engine::__Float::create(price));
    setPriceText(engine::__String::create(text));
    return this;
}
