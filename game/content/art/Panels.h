#pragma once

#include "game/content/Picture.h"

#include <string>
#include <vector>

namespace content::art
{

/// Dialogue boxes, popups, list panels, captions and chapter cards loaded as image files.
std::vector<Picture> panelFiles();

/// The item list panel, drawn the same as a file and as a UI frame.
Picture itemAreaPanel(const std::string& name);

/// The item description panel, drawn the same as a file and as a UI frame.
Picture descriptionPanel(const std::string& name);

/// "第一章" .. "第十章" for chapter 1-10.
std::string chapterWord(int chapter);

} // namespace content::art
