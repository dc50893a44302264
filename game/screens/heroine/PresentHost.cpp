#include "game/screens/heroine/PresentHost.h"

namespace
{
PresentHost* s_live = nullptr;
}

PresentHost* PresentHost::getLive()
{
    return s_live;
}

void PresentHost::setLive(PresentHost* host)
{
    s_live = host;
}
