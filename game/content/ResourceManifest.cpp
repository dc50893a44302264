/*
 * Builds the list of files the generated tree must hold from the same lists the generator uses.
 * Image files, particle textures, sheets and bitmap fonts appear once under each of sd/ and hd/.
 * Particle plists, game fonts, sounds and tables appear once at the root. names flattens that list
 * into what the game's code can load, and framePrefixes derives the stems of numbered frame names
 * from the sheets.
 */
#include "game/content/ResourceManifest.h"

#include "game/content/BitmapFonts.h"
#include "game/content/ParticleEffects.h"
#include "game/content/PictureRenderer.h"
#include "game/content/SoundBank.h"
#include "game/content/art/Art.h"
#include "game/content/tables/Tables.h"
#include "game/data/GameFonts.h"

#include <algorithm>
#include <cctype>

namespace content
{

namespace
{

// Indexed by scale - 1: scale 1 maps to sd/ and scale 2 to hd/.
const char* const kFolders[] = {"sd/", "hd/"};
const char* const kGameFontFiles[] = {GameFonts::kHeavy, GameFonts::kMedium};

} // namespace

std::vector<ResourceManifest::Entry> ResourceManifest::entries()
{
    std::vector<Entry> list;
    std::vector<Picture> files = imageFiles();
    for (Picture& texture : ParticleEffects::textures())
        files.push_back(std::move(texture));
    const std::vector<Sheet> allSheets = sheets();
    for (int scale : {1, 2})
    {
        const std::string folder = kFolders[scale - 1];
        for (const Picture& p : files)
        {
            // Only image entries carry an expected pixel size, computed the same way the renderer
            // sizes its canvas.
            list.push_back({folder + p.name,
                            "image",
                            PictureRenderer::pixelWidth(p, scale),
                            PictureRenderer::pixelHeight(p, scale),
                            {}});
        }
        for (const Sheet& sheet : allSheets)
        {
            // Frames and aliases go into one sorted list, matching the way the report gathers
            // names from the written plist before comparing them.
            Entry plist{folder + sheet.plist, "sheet", 0, 0, {}};
            for (const Picture& frame : sheet.frames)
                plist.frames.push_back(frame.name);
            for (const auto& alias : sheet.aliases)
                plist.frames.push_back(alias.first);
            std::sort(plist.frames.begin(), plist.frames.end());
            list.push_back(std::move(plist));
            list.push_back({folder + sheet.texture, "sheet texture", 0, 0, {}});
        }
        for (const BitmapFonts::Font& font : BitmapFonts::fonts())
        {
            list.push_back({folder + font.file, "bitmap font", 0, 0, {}});
            list.push_back({folder + font.page, "bitmap font", 0, 0, {}});
        }
    }
    // Particle plists, fonts, sounds and tables have no scale folder, so each appears only once.
    for (const std::string& name : ParticleEffects::plistNames())
        list.push_back({name, "particle", 0, 0, {}});
    for (const char* font : kGameFontFiles)
        list.push_back({font, "font", 0, 0, {}});
    for (const SoundBank::Sound& sound : SoundBank::sounds())
        list.push_back({sound.name + ".caf", "sound", 0, 0, {}});
    for (const TableFile& table : buildTables())
        list.push_back({table.name + ".plist", "table", 0, 0, {}});
    return list;
}

std::set<std::string> ResourceManifest::names()
{
    std::set<std::string> known;
    for (const Entry& entry : entries())
    {
        const std::string& path = entry.path;
        // Strips the sd/ or hd/ prefix: "sd/UI.plist" and "hd/UI.plist" both become "UI.plist",
        // which the set keeps once.
        known.insert(path.rfind("sd/", 0) == 0 || path.rfind("hd/", 0) == 0 ? path.substr(3) : path);
        for (const std::string& frame : entry.frames)
            known.insert(frame);
    }
    return known;
}

std::set<std::string> ResourceManifest::framePrefixes()
{
    std::set<std::string> prefixes;
    const auto add = [&prefixes](const std::string& name)
    {
        // A name containing a dot, as a file name does, never gives a prefix.
        if (name.find('.') != std::string::npos)
            return;
        size_t end = name.size();
        while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
            --end;
        // Needs at least three characters before the trailing digits and at least one digit:
        // "cb_100" gives "cb_", while "ab1" and "cb_" give nothing.
        if (end >= 3 && end < name.size())
            prefixes.insert(name.substr(0, end));
    };
    for (const Sheet& sheet : sheets())
    {
        for (const Picture& frame : sheet.frames)
            add(frame.name);
        for (const auto& alias : sheet.aliases)
            add(alias.first);
    }
    return prefixes;
}

} // namespace content
