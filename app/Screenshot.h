#pragma once

#include <string>

/// Reads the bound frame buffer's `width` x `height` pixels and writes them,
/// top row first, as an RGB PNG to `path`. Needs the current GL context.
/// Returns whether the file was written.
bool saveScreenshot(const std::string& path, int width, int height);
