/*
 * Collects naming problems across sprite sheets. Every frame name and alias is claimed in one map
 * shared by all sheets, so a second claim of any name is reported with both places, whether it
 * comes from the same sheet or another. Each alias is also checked against its own sheet's frames.
 */
#include "game/content/FrameNames.h"

#include <map>
#include <set>

namespace content
{

std::vector<std::string> FrameNames::problems(const std::vector<Sheet>& sheets)
{
    std::vector<std::string> found;
    // name -> where it was first defined
    std::map<std::string, std::string> owners;
    const auto claim = [&](const std::string& name, const std::string& where)
    {
        const auto [it, added] = owners.emplace(name, where);
        if (!added)
            found.push_back("frame name \"" + name + "\" is defined twice: " + it->second + " and " + where);
    };
    for (const Sheet& sheet : sheets)
    {
        // Holds only this sheet's frames, so an alias that points at a frame of another sheet is
        // still reported.
        std::set<std::string> own;
        for (const Picture& frame : sheet.frames)
        {
            claim(frame.name, sheet.plist);
            own.insert(frame.name);
        }
        for (const auto& [alias, frame] : sheet.aliases)
        {
            claim(alias, sheet.plist + " (alias of " + frame + ")");
            if (!own.count(frame))
                found.push_back("alias \"" + alias + "\" of " + sheet.plist + " names no frame of it: " + frame);
        }
    }
    return found;
}

} // namespace content
