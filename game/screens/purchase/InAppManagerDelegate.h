#pragma once

#include <string>

/// The listener of store purchases (the shop). All calls come on the main
/// thread. A delegate that goes away stops being the purchase component's
/// delegate, so no late answer reaches it.
class InAppManagerDelegate
{
public:
    /// A transaction of `productId` ended purchased or restored; its gold, if
    /// any, is already credited and saved.
    virtual void purchased(const std::string& productId) = 0;
    /// A request or a transaction ended without a purchase.
    virtual void canceled() = 0;
    /// The price list has been stored with GameSettings::setKakakuList.
    virtual void loadDone() = 0;
    /// The price list as text; not called on this platform.
    virtual void priceListLoaded(const std::string& text) = 0;

protected:
    InAppManagerDelegate() = default;
    InAppManagerDelegate(const InAppManagerDelegate&) = default;
    InAppManagerDelegate& operator=(const InAppManagerDelegate&) = default;
    ~InAppManagerDelegate();
};
