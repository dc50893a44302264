#pragma once

#include <string>

class InAppManagerDelegate;

/// The portable code's only way to the store: the shared InappPurchase.
namespace InAppManager
{

/// Makes `delegate` (not owned; null: none) the receiver of every later
/// purchase call. Without a delegate paid transactions wait unfinished.
void setDelegate(InAppManagerDelegate* delegate);
/// Asks the prices of the five gold packs.
void requestItemList();
/// Buys one product (its UTF-8 identifier).
void requestPurchasing(const std::string& productId);

} // namespace InAppManager
