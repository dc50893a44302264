#pragma once

#include "engine/renderer/BlendProtocol.h"

namespace engine
{

class Texture2D;

/// Nodes that draw a texture.
class TextureProtocol : public BlendProtocol
{
public:
    ~TextureProtocol() override = default;

    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace engine
