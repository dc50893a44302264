#pragma once

#include "engine/core/Ref.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace engine
{
namespace experimental
{

/// What a frame buffer draws colour into: a texture or a render buffer,
/// named by its GL name. The GL object is borrowed: whoever made it deletes
/// it after every frame buffer using it is gone.
class RenderTargetBase : public Ref
{
public:
    enum class Type : int32_t
    {
        RenderBuffer = 0,
        Texture2D = 1,
    };

    RenderTargetBase(Type type, GLuint name) : m_type(type), m_name(name) {}
    ~RenderTargetBase() override = default;

    Type getType() const { return m_type; }
    /// The texture name for Texture2D targets, else 0.
    GLuint getTextureName() const { return m_type == Type::Texture2D ? m_name : 0; }
    /// The render buffer name for RenderBuffer targets, else 0.
    GLuint getBuffer() const { return m_type == Type::RenderBuffer ? m_name : 0; }

private:
    Type m_type;
    GLuint m_name;
};

/// A combined depth and stencil render buffer.
class RenderTargetDepthStencil : public RenderTargetBase
{
public:
    explicit RenderTargetDepthStencil(GLuint renderBuffer) : RenderTargetBase(Type::RenderBuffer, renderBuffer) {}
    ~RenderTargetDepthStencil() override = default;
};

} // namespace experimental
} // namespace engine
