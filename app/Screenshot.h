#pragma once

#include <string>
#include <vector>

/// Reads the bound frame buffer's `width` x `height` pixels as GL hands them:
/// RGBA, bottom row first. Needs the current GL context; empty for a size of 0.
std::vector<unsigned char> readFramePixels(int width, int height);

/// Writes `pixels` (as `readFramePixels` gives them) as an RGB PNG to `path`,
/// top row first. Returns whether the file was written.
bool savePixels(const std::string& path, int width, int height, std::vector<unsigned char> pixels);

/// Reads the bound frame buffer's `width` x `height` pixels and writes them,
/// top row first, as an RGB PNG to `path`. Needs the current GL context.
/// Returns whether the file was written.
bool saveScreenshot(const std::string& path, int width, int height);
