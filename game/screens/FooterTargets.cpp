/*
 * Each default answer looks up the screen's live instance; with none on stage, the questions
 * answer false and the requests do nothing.
 */
#include "game/screens/FooterTargets.h"

#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/collection/CollectionScene.h"
#include "game/screens/collection/SettingLayer.h"
#include "game/screens/shop/ShopScene.h"

bool FooterTargets::isAquariumOnStage()
{
    return AquariumScene::getInstance() != nullptr;
}

bool FooterTargets::isCollectionHubOnStage()
{
    return CollectionScene::getInstance() != nullptr;
}

void FooterTargets::grantShopYoyakuBonus()
{
    if (ShopScene* shop = ShopScene::getInstance())
        shop->getYoyakuBonus();
}

bool FooterTargets::isSettingCreditsShown()
{
    SettingLayer* setting = SettingLayer::getInstance();
    // An instance alone is not enough: it must also be running and showing its credits.
    return setting && setting->isRunning() && setting->isCreditShown();
}

void FooterTargets::showSettingTop()
{
    if (SettingLayer* setting = SettingLayer::getInstance())
        setting->showSettingTop();
}
