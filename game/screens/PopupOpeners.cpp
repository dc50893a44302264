/*
 * Default answers of the popup seam, each forwarding to the singleton of one screen. An on-stage
 * query is true when that screen's getInstance is non-null. Each closing or action call does
 * nothing when its screen is absent, so callers can try screens in turn without checking first.
 */
#include "game/screens/PopupOpeners.h"

#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/aquarium/ItemLayer.h"
#include "game/screens/aquarium/RareEffectLayer.h"
#include "game/screens/heroine/VoiceEventLayer.h"
#include "game/screens/lab/LabScene.h"

bool PopupOpeners::isAquariumOnStage()
{
    return AquariumScene::getInstance() != nullptr;
}

void PopupOpeners::aquariumPopupClosed()
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->popupClosed();
}

void PopupOpeners::aquariumStartVideoAd()
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->startVideoAd();
}

void PopupOpeners::itemUseCloseTapped()
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        aquarium->itemUseCloseTapped();
}

bool PopupOpeners::isRareEffectOnStage()
{
    return RareEffectLayer::getInstance() != nullptr;
}

void PopupOpeners::rareEffectPopupClosed()
{
    if (RareEffectLayer* effect = RareEffectLayer::getInstance())
        effect->popupClosed();
}

bool PopupOpeners::isLabOnStage()
{
    // Unlike the other queries, the lab also has to be running, so an instance that exists but is
    // not running counts as absent.
    LabScene* lab = LabScene::getInstance();
    return lab && lab->isRunning();
}

void PopupOpeners::labPopupClosed()
{
    if (LabScene* lab = LabScene::getInstance())
        lab->popupClosed();
}

bool PopupOpeners::isVoiceEventOnStage()
{
    return VoiceEventLayer::getInstance() != nullptr;
}

void PopupOpeners::voiceEventPopupClosed()
{
    if (VoiceEventLayer* event = VoiceEventLayer::getInstance())
        event->popupClosed();
}

bool PopupOpeners::isItemListOnStage()
{
    return ItemLayer::getInstance() != nullptr;
}

void PopupOpeners::itemListPopupClosed()
{
    if (ItemLayer* items = ItemLayer::getInstance())
        items->popupClosed();
}
