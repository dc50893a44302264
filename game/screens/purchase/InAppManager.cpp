/*
 * Forwards each shop call to the shared InappPurchase, which is created on first use. This
 * namespace keeps no state of its own.
 */
#include "game/screens/purchase/InAppManager.h"

#include "game/screens/purchase/InappPurchase.h"

namespace InAppManager
{

void setDelegate(InAppManagerDelegate* delegate)
{
    InappPurchase::sharedInappPurchase()->addDelegate(delegate);
}

void requestItemList()
{
    InappPurchase::sharedInappPurchase()->requestItemList();
}

void requestPurchasing(const std::string& productId)
{
    InappPurchase::sharedInappPurchase()->requestPurchasing(productId);
}

} // namespace InAppManager
