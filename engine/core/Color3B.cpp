/*
 * Builds an opaque colour from a Color4B by copying its three colour bytes.
 */
#include "engine/core/Color3B.h"

#include "engine/core/Color4B.h"

namespace engine
{

Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

} // namespace engine
