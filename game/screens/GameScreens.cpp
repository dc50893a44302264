#include "game/screens/GameScreens.h"

#include "game/screens/ParseScene.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/TitleScene.h"

// One line per screen, kept in name order.
void registerGameScreens()
{
    ScreenRegistry::add("ParseScene", ParseScene::createScene);
    ScreenRegistry::add("TitleScene", TitleScene::createScene);
}
