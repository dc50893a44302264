#include "game/screens/HeroineStage.h"

namespace
{
HeroineStage* s_live = nullptr;
}

HeroineStage* HeroineStage::getLive()
{
    return s_live;
}

void HeroineStage::setLive(HeroineStage* stage)
{
    s_live = stage;
}
