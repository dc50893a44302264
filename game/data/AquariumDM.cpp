/*
 * Builds the aquarium record manager through the shared two-phase data-manager construction.
 */
#include "game/data/AquariumDM.h"

#include "game/data/DataFiles.h"

AquariumDM* AquariumDM::create()
{
    return createDataManager<AquariumDM>();
}
