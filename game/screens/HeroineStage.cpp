/*
 * Keeps the registered heroine screen in one file-level pointer; setLive(nullptr) clears it.
 */
#include "game/screens/HeroineStage.h"

namespace
{
HeroineStage* s_liveStage = nullptr;
}

HeroineStage* HeroineStage::getLive()
{
    return s_liveStage;
}

void HeroineStage::setLive(HeroineStage* stage)
{
    s_liveStage = stage;
}
