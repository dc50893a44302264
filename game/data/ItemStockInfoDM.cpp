/*
 * Creates the stock record through the data-manager factory, reading it afresh.
 */
#include "game/data/ItemStockInfoDM.h"

#include "game/data/DataFiles.h"

ItemStockInfoDM* ItemStockInfoDM::create()
{
    return createDataManager<ItemStockInfoDM>();
}
