/*
 * Chooses a node's blend function and opacity tint from whether its texture has premultiplied
 * alpha, so that the two always agree for that texture.
 */
#include "engine/scene/TextureBlend.h"

#include "engine/renderer/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine::detail
{

void applyTextureBlend(Node& node, BlendFunc& blendFunc, const Texture2D* texture)
{
    const bool premultiplied = texture && texture->hasPremultipliedAlpha();
    blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    node.setOpacityModifyRGB(premultiplied);
}

} // namespace engine::detail
