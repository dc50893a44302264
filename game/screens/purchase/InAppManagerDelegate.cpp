/*
 * Removes itself from the shared purchase component when destroyed.
 */
#include "game/screens/purchase/InAppManagerDelegate.h"

#include "game/screens/purchase/InappPurchase.h"

InAppManagerDelegate::~InAppManagerDelegate()
{
    InappPurchase::forgetDelegate(this);
}
