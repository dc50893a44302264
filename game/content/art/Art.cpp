/*
 * Gathers the generated art. imageFiles concatenates the standalone pictures of four art groups in
 * a fixed order. sheets lists each sprite sheet with its plist name, texture name, frames and
 * aliases. The UI sheet also receives the background tiles, and the zukan sheet the rarity frames.
 */
#include "game/content/art/Art.h"

#include "game/content/art/Backgrounds.h"
#include "game/content/art/Creatures.h"
#include "game/content/art/Heroine.h"
#include "game/content/art/ItemIcons.h"
#include "game/content/art/Panels.h"
#include "game/content/art/Tutorial.h"
#include "game/content/art/UiFrames.h"
#include "game/content/art/Zukan.h"

#include <utility>

namespace content
{

namespace
{

// Moves the pictures to the end of `to`, keeping their order.
void append(std::vector<Picture>& to, std::vector<Picture> from)
{
    for (Picture& p : from)
    {
        to.push_back(std::move(p));
    }
}

} // namespace

std::vector<Picture> imageFiles()
{
    std::vector<Picture> files;
    append(files, art::backgroundFiles());
    append(files, art::panelFiles());
    append(files, art::heroineFiles());
    append(files, art::creatureFiles());
    return files;
}

std::vector<Sheet> sheets()
{
    std::vector<Sheet> out;

    Sheet ui{"UI.plist", "UI.png", art::uiFrames(), art::uiAliases()};
    // The background tiles are packed into the UI sheet along with the UI frames.
    append(ui.frames, art::backgroundTiles());
    out.push_back(std::move(ui));

    out.push_back(Sheet{"Trevanid_Trevanid.plist", "Trevanid_Trevanid.png", art::creatureSheetFrames(), {}});

    Sheet zukan{"TrevanidZukan_TrevanidZukan.plist", "TrevanidZukan_TrevanidZukan.png", art::creatureThumbnails(), {}};
    append(zukan.frames, art::rarityFrames());
    out.push_back(std::move(zukan));

    out.push_back(Sheet{"Tutorial_TurorialSheet.plist", "Tutorial_TurorialSheet.png", art::tutorialFrames(), {}});
    out.push_back(Sheet{"ItemIcon_ItemSheet.plist", "ItemIcon_ItemSheet.png", art::itemIconFrames(), {}});
    return out;
}

} // namespace content
