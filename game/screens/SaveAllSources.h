#pragma once

#include "engine/core/Value.h"

#include "game/screens/ScreenSeam.h"

#include <vector>

class SaveStep;

/// What save-all copies from the screens on stage: the heroine's money, the encyclopedia, the lab's
/// creature maps, the aquarium's creatures and the gift popup's voice record. The default asks the live
/// screens (each one's `getInstance`); tests install fakes. Main thread only.
class SaveAllSources : public ScreenSeam<SaveAllSources>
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

    virtual ~SaveAllSources() = default;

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
    // Gift popup: adds its voice record to `step` when on stage.
    virtual void savePresentVoiceZukan(SaveStep& step);
};
