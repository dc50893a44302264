/*
 * Default data sources for save-all, each reading from or writing to one screen's live singleton.
 * Reads report a missing screen as a false return, an empty vector, 0 or an untouched SaveStep, so
 * save-all runs with any mix of screens on stage. The creature list and setAquariumCreatureMapInfo
 * share child order, so an index from one addresses the same creature in the other.
 */
#include "game/screens/SaveAllSources.h"

#include "game/data/SaveStep.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/aquarium/Trevanid.h"
#include "game/screens/collection/CollectionZukan.h"
#include "game/screens/heroine/GirlScene.h"
#include "game/screens/heroine/PresentLayer.h"
#include "game/screens/lab/LabScene.h"

bool SaveAllSources::getGirlMoney(int& money)
{
    GirlScene* heroine = GirlScene::getInstance();
    if (!heroine)
        return false;
    money = heroine->getMoney();
    return true;
}

void SaveAllSources::saveCollectionZukan(SaveStep& step)
{
    if (CollectionZukan* grid = CollectionZukan::getInstance())
        step.addDictionary(grid->getZukanDM());
}

bool SaveAllSources::getTrevanidSaveMap(engine::ValueMap& map)
{
    LabScene* lab = LabScene::getInstance();
    // The lab counts only while running; on false `map` is left as the caller passed it.
    if (!lab || !lab->isRunning())
        return false;
    map = lab->getTrevanidSaveMap();
    return true;
}

void SaveAllSources::setTrevanidSaveMap(const engine::ValueMap& map)
{
    LabScene* lab = LabScene::getInstance();
    if (lab && lab->isRunning())
        lab->setTrevanidSaveMap(map);
}

bool SaveAllSources::isAquariumOnStage()
{
    return AquariumScene::getInstance() != nullptr;
}

int SaveAllSources::getShiikuPoint()
{
    AquariumScene* aquarium = AquariumScene::getInstance();
    return aquarium ? aquarium->getShiikuPoint() : 0;
}

void SaveAllSources::saveAquariumZukan(SaveStep& step)
{
    if (AquariumScene* aquarium = AquariumScene::getInstance())
        step.addDictionary(aquarium->getZukanDM());
}

std::vector<SaveAllSources::Creature> SaveAllSources::getAquariumCreatures()
{
    std::vector<Creature> creatures;
    if (AquariumScene* aquarium = AquariumScene::getInstance())
    {
        for (Trevanid* t : aquarium->growingCreatures())
            creatures.push_back(t ? Creature{true, t->getMapInfo(), t->getMapKeizokuInfo()} : Creature{});
    }
    return creatures;
}

void SaveAllSources::setAquariumCreatureMapInfo(int index, const engine::ValueMap& mapInfo)
{
    AquariumScene* aquarium = AquariumScene::getInstance();
    if (!aquarium)
        return;
    const std::vector<Trevanid*> creatures = aquarium->growingCreatures();
    // An index out of range, or one whose child is null, is ignored; with three creatures, index 3
    // or -1 changes nothing.
    if (index >= 0 && index < static_cast<int>(creatures.size()) && creatures[static_cast<size_t>(index)])
        creatures[static_cast<size_t>(index)]->setMapInfo(mapInfo);
}

std::vector<int> SaveAllSources::getAquariumFinalIds()
{
    std::vector<int> ids;
    if (AquariumScene* aquarium = AquariumScene::getInstance())
    {
        for (Trevanid* t : aquarium->catchableCreatures())
            ids.push_back(t ? t->getID() : -1);
    }
    return ids;
}

void SaveAllSources::savePresentVoiceZukan(SaveStep& step)
{
    if (PresentLayer* present = PresentLayer::getInstance())
        step.addDictionary(present->getVoiceZukanDM());
}
