#include "game/screens/LiveScreens.h"

namespace
{

LiveScreens*& installed()
{
    static LiveScreens* screens = nullptr;
    return screens;
}

} // namespace

LiveScreens* LiveScreens::get()
{
    static LiveScreens nothingOnStage;
    return installed() ? installed() : &nothingOnStage;
}

void LiveScreens::set(LiveScreens* screens)
{
    installed() = screens;
}
