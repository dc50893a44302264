#pragma once

#include "engine/core/BlendFunc.h"

namespace engine
{

class Node;
class Texture2D;

namespace detail
{

/// Sets `blendFunc` (the node's own) to the function that draws `texture`
/// over what is below: premultiplied alpha when the texture holds it,
/// straight alpha otherwise and without a texture. Then sets the node's
/// opacity tint to match, so that a premultiplied texture fades through its
/// colour too.
void applyTextureBlend(Node& node, BlendFunc& blendFunc, const Texture2D* texture);

} // namespace detail
} // namespace engine
