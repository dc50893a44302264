#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/__Float.h"
#include "engine/core/__String.h"

#include <string>

/// The price of one store product: the store's localised display text and the numeric price (rounded to
/// two decimals by the store code). Holds a reference to each.
class Kakaku : public engine::Ref
{
public:
    Kakaku() = default;

    virtual engine::__String* getPriceText() const { return m_priceText.get(); }
    virtual void setPriceText(engine::__String* text) { m_priceText.reset(text); }
    virtual engine::__Float* getPrice() const { return m_price.get(); }
    virtual void setPrice(engine::__Float* price) { m_price.reset(price); }

    /// Stores both and returns this record.
    Kakaku* initWithPrice(float price, const std::string& text);

    /// The store product the price is for, so a list is read by id rather
    /// than by position.
    const std::string& getProductId() const { return m_productId; }
    void setProductId(const std::string& productId) { m_productId = productId; }

private:
    std::string m_productId;
    engine::RefPtr<engine::__String> m_priceText;
    engine::RefPtr<engine::__Float> m_price;
};
