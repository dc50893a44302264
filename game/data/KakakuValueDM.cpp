/*
 * Creates the price-text record through the data-manager factory, read afresh each time.
 */
#include "game/data/KakakuValueDM.h"

#include "game/data/DataFiles.h"

KakakuValueDM* KakakuValueDM::create()
{
    return createDataManager<KakakuValueDM>();
}
