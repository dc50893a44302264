#pragma once

#include "engine/core/Color4B.h"
#include "engine/core/Value.h"

#include <functional>
#include <string>

namespace test
{

/// Writes a width x height RGBA PNG whose pixel (x, y), y counted from the
/// top row, is `pixel(x, y)`; returns `path`.
std::string writeRgbaPng(const std::string& path, int width, int height,
                         const std::function<engine::Color4B(int x, int y)>& pixel);

/// Writes `dictionary` as an XML property list; returns `path`.
std::string writePlist(const std::string& path, const engine::ValueMap& dictionary);

/// A format 1/2 frame entry: "frame", "offset", "sourceSize" and, when
/// `format` is 2, "rotated".
engine::ValueMap sheetFrame(const std::string& frame, const std::string& offset, const std::string& sourceSize,
                            bool rotated = false);

/// {"frames": frames, "metadata": {"format": format[, "textureFileName": texture]}}.
engine::ValueMap sheet(const engine::ValueMap& frames, int format, const std::string& textureFileName = "");

} // namespace test
