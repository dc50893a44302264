#pragma once

#include "game/content/Sheet.h"

#include <string>
#include <vector>

namespace content
{

/// The frame cache keeps the first of two frames of the same name and says nothing; the generator refuses
/// them instead.
class FrameNames
{
public:
    /// Every clash among the sheets' frame names and aliases (a name twice in one sheet, in two sheets, or an
    /// alias that is also a frame or another frame's alias), one message each, and every alias naming no frame
    /// of its sheet. Empty when the names are sound.
    static std::vector<std::string> problems(const std::vector<Sheet>& sheets);
};

} // namespace content
