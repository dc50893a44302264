/*
 * Adapts the game's own table check to the build: the constructor gives it the art's aquarium
 * names, story backgrounds, music, creature rarities and item ids from SharedNames before any
 * validate call runs.
 */
#include "game/content/tables/TableValidator.h"

#include "game/content/SharedNames.h"

namespace content
{

TableValidator::TableValidator(std::string tablesDir, std::string treeDir, std::string downloadsDir)
    : m_tables(std::move(tablesDir), std::move(treeDir), std::move(downloadsDir))
{
    ::TableValidator::ArtFacts art;
    art.aquariumNames = SharedNames::aquariumNames();
    art.storyBackgrounds = SharedNames::storyBackgrounds();
    art.storyMusic = SharedNames::storyMusic();
    art.creatureRarities = SharedNames::creatureRarities();
    art.itemIds = SharedNames::itemIds();
    m_tables.setArtFacts(art);
}

std::vector<TableProblem> TableValidator::validate()
{
    return m_tables.validate();
}

} // namespace content
