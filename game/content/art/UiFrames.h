#pragma once

#include "game/content/Picture.h"

#include <string>
#include <utility>
#include <vector>

namespace content::art
{

/// Every frame of the UI sheet except its tiles.
std::vector<Picture> uiFrames();

/// The UI sheet's aliases: (alias, frame name).
std::vector<std::pair<std::string, std::string>> uiAliases();

} // namespace content::art
