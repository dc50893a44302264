/*
 * Stores the registered host in one file-level pointer, null until setLive is called.
 */
#include "game/screens/heroine/PresentHost.h"

namespace
{
PresentHost* s_livePresentHost = nullptr;
}

PresentHost* PresentHost::getLive()
{
    return s_livePresentHost;
}

void PresentHost::setLive(PresentHost* host)
{
    s_livePresentHost = host;
}
