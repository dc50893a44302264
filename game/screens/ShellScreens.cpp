/*
 * Answers the shell's questions by asking each screen class for its live instance: a screen counts
 * as on stage exactly when its getInstance returns non-null, and both video handlers reach the
 * aquarium only then, otherwise doing nothing.
 */
#include "game/screens/ShellScreens.h"

#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/story/StoryLayer.h"
#include "game/screens/title/TitleScene.h"

bool ShellScreens::isTitleOnStage()
{
    return TitleScene::getInstance() != nullptr;
}

bool ShellScreens::isStoryOnStage()
{
    return StoryLayer::getInstance() != nullptr;
}

bool ShellScreens::isAquariumOnStage()
{
    return AquariumScene::getInstance() != nullptr;
}

void ShellScreens::videoAdRewarded(float)
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->videoAdRewarded();
}

void ShellScreens::videoAdClosed()
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->videoAdClosed();
}
