/*
 * Fills ScreenRegistry with one factory for each of the game's screens, keyed by the screen's
 * class name. FooterStandIns then adds entries only for footer targets that are still
 * unregistered, so every real screen must be added before that call.
 */
#include "game/screens/GameScreens.h"

#include "game/screens/FooterStandIns.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/collection/CollectionAnSwipeLayer.h"
#include "game/screens/collection/CollectionScene.h"
#include "game/screens/collection/CollectionStoryLayer.h"
#include "game/screens/collection/CollectionZukan.h"
#include "game/screens/collection/CollectionZukanSwipeLayer.h"
#include "game/screens/collection/ProfileLayer.h"
#include "game/screens/collection/SettingLayer.h"
#include "game/screens/heroine/GirlScene.h"
#include "game/screens/lab/LabScene.h"
#include "game/screens/mission/MissionClearLayer.h"
#include "game/screens/shop/ShopScene.h"
#include "game/screens/story/StoryLayer.h"
#include "game/screens/story/StoryTitleScene.h"
#include "game/screens/title/ParseScene.h"
#include "game/screens/title/TitleScene.h"

// One line per screen, kept in name order.
void registerGameScreens()
{
    // A lambda wraps the createScene calls made with no arguments or with fixed ones; the others
    // are passed to the registry directly as functions.
    ScreenRegistry::add("AquariumScene", [] { return AquariumScene::createScene(); });
    ScreenRegistry::add("CollectionAnSwipeLayer", CollectionAnSwipeLayer::createScene);
    ScreenRegistry::add("CollectionScene", CollectionScene::createScene);
    ScreenRegistry::add("CollectionStoryLayer", CollectionStoryLayer::createScene);
    ScreenRegistry::add("CollectionZukan", CollectionZukan::createScene);
    ScreenRegistry::add("CollectionZukanSwipeLayer", CollectionZukanSwipeLayer::createScene);
    ScreenRegistry::add("GirlScene", GirlScene::createScene);
    ScreenRegistry::add("LabScene", [] { return LabScene::createScene(); });
    ScreenRegistry::add("MissionClearLayer", [] { return MissionClearLayer::createScene(); });
    ScreenRegistry::add("ParseScene", ParseScene::createScene);
    ScreenRegistry::add("ProfileLayer", ProfileLayer::createScene);
    ScreenRegistry::add("SettingLayer", SettingLayer::createScene);
    ScreenRegistry::add("ShopScene", ShopScene::createScene);
    // Through the registry StoryLayer is always built with argument 0, so a caller going by name
    // cannot choose another.
    ScreenRegistry::add("StoryLayer", [] { return StoryLayer::createScene(0); });
    ScreenRegistry::add("StoryTitleScene", [] { return StoryTitleScene::createScene(); });
    ScreenRegistry::add("TitleScene", TitleScene::createScene);
    // Last: only the footer's targets that are still missing.
    FooterStandIns::registerMissing();
}
