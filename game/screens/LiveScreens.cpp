#include "game/screens/LiveScreens.h"

#include "game/screens/LabScene.h"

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

bool LiveScreens::getTrevanidSaveMap(engine::ValueMap& map)
{
    LabScene* lab = LabScene::getInstance();
    if (!lab || !lab->isRunning())
        return false;
    map = lab->getTrevanidSaveMap();
    return true;
}

void LiveScreens::setTrevanidSaveMap(const engine::ValueMap& map)
{
    LabScene* lab = LabScene::getInstance();
    if (lab && lab->isRunning())
        lab->setTrevanidSaveMap(map);
}
