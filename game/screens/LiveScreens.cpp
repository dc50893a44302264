/*
 * Routes what the shell and save-all ask of the live screens through one replaceable object. get
 * returns the object set has installed, or else a function-local default. That default uses the
 * base virtual methods, and each of them asks one screen class's getInstance. When that gives
 * null, the method does nothing, returns false or 0, or returns an empty vector. Some answers also
 * require the screen to be running, not merely to exist.
 */
#include "game/screens/LiveScreens.h"

#include "game/data/SaveStep.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/aquarium/ItemLayer.h"
#include "game/screens/aquarium/RareEffectLayer.h"
#include "game/screens/aquarium/Trevanid.h"
#include "game/screens/collection/CollectionScene.h"
#include "game/screens/collection/CollectionZukan.h"
#include "game/screens/collection/SettingLayer.h"
#include "game/screens/heroine/GirlScene.h"
#include "game/screens/heroine/PresentLayer.h"
#include "game/screens/heroine/VoiceEventLayer.h"
#include "game/screens/lab/LabScene.h"
#include "game/screens/shop/ShopScene.h"
#include "game/screens/story/StoryLayer.h"
#include "game/screens/title/TitleScene.h"

namespace
{

// A function-local static, so the pointer starts null whatever the static initialisation order
// across files. set writes it and get reads it.
LiveScreens*& installed()
{
    static LiveScreens* screens = nullptr;
    return screens;
}

} // namespace

LiveScreens* LiveScreens::get()
{
    // Built on the first call and used whenever nothing is installed, including after
    // set(nullptr).
    static LiveScreens nothingOnStage;
    return installed() ? installed() : &nothingOnStage;
}

void LiveScreens::set(LiveScreens* screens)
{
    installed() = screens;
}

bool LiveScreens::getGirlMoney(int& money)
{
    GirlScene* heroine = GirlScene::getInstance();
    if (!heroine)
        return false;
    money = heroine->getMoney();
    return true;
}

void LiveScreens::savePresentVoiceZukan(SaveStep& step)
{
    if (PresentLayer* present = PresentLayer::getInstance())
        step.addDictionary(present->getVoiceZukanDM());
}

bool LiveScreens::isVoiceEventOnStage()
{
    return VoiceEventLayer::getInstance() != nullptr;
}

void LiveScreens::voiceEventPopupClosed()
{
    if (VoiceEventLayer* event = VoiceEventLayer::getInstance())
        event->popupClosed();
}

bool LiveScreens::isTitleOnStage()
{
    return TitleScene::getInstance() != nullptr;
}

bool LiveScreens::getTrevanidSaveMap(engine::ValueMap& map)
{
    LabScene* lab = LabScene::getInstance();
    // An instance that exists but is not running counts as absent: the result is false and map is
    // left untouched.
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

bool LiveScreens::isLabOnStage()
{
    LabScene* lab = LabScene::getInstance();
    return lab && lab->isRunning();
}

void LiveScreens::labPopupClosed()
{
    // Unlike the map calls, closing the lab popup needs only an instance, not a running one.
    if (LabScene* lab = LabScene::getInstance())
        lab->popupClosed();
}

bool LiveScreens::isAquariumOnStage()
{
    return AquariumScene::getInstance() != nullptr;
}

void LiveScreens::aquariumPopupClosed()
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->popupClosed();
}

void LiveScreens::aquariumStartVideoAd()
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->startVideoAd();
}

// The reward time is not used; the aquarium is only told that a reward happened.
void LiveScreens::videoAdRewarded(float)
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->videoAdRewarded();
}

void LiveScreens::videoAdClosed()
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->videoAdClosed();
}

void LiveScreens::itemUseCloseTapped()
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->itemUseCloseTapped();
}

bool LiveScreens::isRareEffectOnStage()
{
    return RareEffectLayer::getInstance() != nullptr;
}

void LiveScreens::rareEffectPopupClosed()
{
    if (RareEffectLayer* effect = RareEffectLayer::getInstance())
        effect->popupClosed();
}

bool LiveScreens::isItemListOnStage()
{
    return ItemLayer::getInstance() != nullptr;
}

void LiveScreens::itemListPopupClosed()
{
    if (ItemLayer* items = ItemLayer::getInstance())
        items->popupClosed();
}

int LiveScreens::getShiikuPoint()
{
    AquariumScene* aquarium = AquariumScene::getInstance();
    // With no aquarium, the point count reads as 0.
    return aquarium ? aquarium->getShiikuPoint() : 0;
}

void LiveScreens::saveAquariumZukan(SaveStep& step)
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        step.addDictionary(aquarium->getZukanDM());
}

std::vector<LiveScreens::Creature> LiveScreens::getAquariumCreatures()
{
    std::vector<Creature> creatures;
    if (AquariumScene* aquarium = AquariumScene::getInstance())
    {
        for (Trevanid* t : aquarium->growingCreatures())
            creatures.push_back(t ? Creature{true, t->getMapInfo(), t->getMapKeizokuInfo()} : Creature{});
    }
    return creatures;
}

void LiveScreens::setAquariumCreatureMapInfo(int index, const engine::ValueMap& mapInfo)
{
    AquariumScene* aquarium = AquariumScene::getInstance();
    if (!aquarium)
        return;
    // The list is fetched afresh here, so index refers to child order as it is at this call.
    const std::vector<Trevanid*> creatures = aquarium->growingCreatures();
    // Negative or out-of-range indices and null children are ignored without any report.
    if (index >= 0 && index < static_cast<int>(creatures.size()) && creatures[static_cast<size_t>(index)])
        creatures[static_cast<size_t>(index)]->setMapInfo(mapInfo);
}

std::vector<int> LiveScreens::getAquariumFinalIds()
{
    std::vector<int> ids;
    if (AquariumScene* aquarium = AquariumScene::getInstance())
    {
        for (Trevanid* t : aquarium->catchableCreatures())
            ids.push_back(t ? t->getID() : -1);
    }
    return ids;
}

bool LiveScreens::isStoryOnStage()
{
    return StoryLayer::getInstance() != nullptr;
}

bool LiveScreens::isSettingCreditsShown()
{
    SettingLayer* setting = SettingLayer::getInstance();
    // Credits count only for a settings screen that is running and shows them.
    return setting && setting->isRunning() && setting->isCreditShown();
}

void LiveScreens::showSettingTop()
{
    if (SettingLayer* setting = SettingLayer::getInstance())
        setting->showSettingTop();
}

void LiveScreens::grantShopYoyakuBonus()
{
    // The grant runs through the shop's getYoyakuBonus; with no shop on stage, nothing is granted.
    if (ShopScene* shop = ShopScene::getInstance())
        shop->getYoyakuBonus();
}

void LiveScreens::saveCollectionZukan(SaveStep& step)
{
    if (CollectionZukan* grid = CollectionZukan::getInstance())
        step.addDictionary(grid->getZukanDM());
}

bool LiveScreens::isCollectionHubOnStage()
{
    return CollectionScene::getInstance() != nullptr;
}
