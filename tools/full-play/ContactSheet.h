#pragma once

#include <string>
#include <vector>

namespace playkit
{

/// Lays PNG screenshots out in a grid of `columns`, each shrunk by the whole factor `shrink` (box filter),
/// on a grey ground, and writes the sheet to `outFile` as an RGB PNG. Pictures of other sizes than the
/// first are left out. False, with the reason in `error`, when nothing could be read or written.
bool writeContactSheet(const std::vector<std::string>& pngFiles, const std::string& outFile, int columns, int shrink,
                       std::string& error);

} // namespace playkit
