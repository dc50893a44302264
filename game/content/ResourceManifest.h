#pragma once

#include <set>
#include <string>
#include <vector>

namespace content
{

/// What the generated tree must hold, from the same lists the generator draws from: the report checks the tree
/// against it and the game's sources against its names.
class ResourceManifest
{
public:
    struct Entry
    {
        /// Path under the tree's root: "sd/UI.plist", "Sound_Tap.caf".
        std::string path;
        /// "image", "sheet", "sheet texture", "particle", "bitmap font", "font", "sound", "table".
        std::string kind;
        /// Pixel size of an image; 0 when not checked.
        int width = 0;
        int height = 0;
        /// A sheet plist's frames and aliases, sorted.
        std::vector<std::string> frames;
    };

    static std::vector<Entry> entries();

    /// Every name the game's code may load: files as the code names them (no sd/ or hd/), frames and aliases.
    static std::set<std::string> names();
    /// Beginnings of frame names the code forms with a number ("cb_", "item_icon_").
    static std::set<std::string> framePrefixes();
};

} // namespace content
