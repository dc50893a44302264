#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

#include <string>
#include <vector>

namespace engine
{

// Readers of the brace forms that sprite-sheet and layout property lists use.
// Malformed text gives a zero value, never an error.

/// Splits a "{a,b}" form into its two pieces (blanks kept). False, with the
/// list emptied, unless the text holds one brace pair with exactly two
/// non-empty comma-separated pieces and nothing nested.
bool splitWithForm(const std::string& text, std::vector<std::string>& pieces);

/// "{x,y}" -> Vec2; (0, 0) when malformed.
Vec2 PointFromString(const std::string& text);
/// "{w,h}" -> Size; Size::ZERO when malformed.
Size SizeFromString(const std::string& text);
/// "{{x,y},{w,h}}" -> Rect; Rect::ZERO when malformed. Text after the third
/// closing brace is ignored.
Rect RectFromString(const std::string& text);

} // namespace engine
