#pragma once

#include "engine/core/Ref.h"

namespace engine
{

/// Shares textures by full path and loads them, also on a loader thread.
class TextureCache : public Ref
{
public:
    TextureCache() = default;
    ~TextureCache() override = default;

    /// Stops the loader thread and waits for it.
    void waitForQuit();
};

} // namespace engine
