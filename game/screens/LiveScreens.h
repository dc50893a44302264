#pragma once

#include "engine/core/Value.h"

#include <vector>

class SaveStep;

/// What the application shell and save-all ask of the screens on stage: one
/// seam the screens fill as they come (each screen's own `getInstance`
/// behind it). The default answers "nothing on stage". Tests install fakes.
/// Main thread only.
class LiveScreens
{
public:
    /// A growing creature of the aquarium on stage, in child order.
    struct Creature
    {
        /// False for a child of the creature layer that carries no creature.
        bool present = false;
        engine::ValueMap mapInfo;
        engine::ValueMap keizokuInfo;
    };

    virtual ~LiveScreens() = default;

    /// The installed seam, or a default one that sees nothing on stage.
    static LiveScreens* get();
    /// Installs `screens` (not owned; null restores the default).
    static void set(LiveScreens* screens);

    // Heroine screen: its money; false when it is not on stage.
    virtual bool getGirlMoney(int& money);
    // Encyclopedia grid: adds its record to `step` when on stage.
    virtual void saveCollectionZukan(SaveStep& step);
    // Lab hub: its mirrored creature maps ("TrevanidMapKeizokuInfo_%d_%d" keys); false when not on stage.
    virtual bool getTrevanidSaveMap(engine::ValueMap& map);
    virtual void setTrevanidSaveMap(const engine::ValueMap& map);
    // Aquarium screen: answered by the live AquariumScene.
    virtual bool isAquariumOnStage();
    virtual int getShiikuPoint();
    /// Adds the aquarium's encyclopedia record to `step` when it is on stage.
    virtual void saveAquariumZukan(SaveStep& step);
    virtual std::vector<Creature> getAquariumCreatures();
    /// Gives creature `index` (child order) its new map back.
    virtual void setAquariumCreatureMapInfo(int index, const engine::ValueMap& mapInfo);
    /// Ids of the final-stage layer's children; -1 for a child without a creature.
    virtual std::vector<int> getAquariumFinalIds();
    /// The aquarium's video handlers; both only while it is on stage.
    virtual void videoAdRewarded(float time);
    virtual void videoAdClosed();
    /// The tutorial's item-use popup was used: the aquarium removes it and goes on with its tutorial.
    virtual void itemUseCloseTapped();
    // Gift popup: adds its voice record to `step` when on stage.
    virtual void savePresentVoiceZukan(SaveStep& step);
    // Message popup openers, asked in a fixed order which one is live; each
    // `...PopupClosed` removes the popup it opened.
    virtual bool isLabOnStage();
    virtual void labPopupClosed();
    virtual bool isRareEffectOnStage();
    virtual void rareEffectPopupClosed();
    virtual bool isVoiceEventOnStage();
    virtual void voiceEventPopupClosed();
    virtual bool isItemListOnStage();
    virtual void itemListPopupClosed();
    virtual void aquariumPopupClosed();
    virtual void aquariumStartVideoAd();
    // Footer targets: the collection hub itself (not one of its sub-screens).
    virtual bool isCollectionHubOnStage();
    /// The shop on stage grants the pre-registration gold (in memory).
    virtual void grantShopYoyakuBonus();
    /// The settings screen on stage with its staff credits shown.
    virtual bool isSettingCreditsShown();
    virtual void showSettingTop();
    // Title screen (the live TitleScene) and story player (a live StoryLayer) on stage.
    virtual bool isTitleOnStage();
    virtual bool isStoryOnStage();
};
