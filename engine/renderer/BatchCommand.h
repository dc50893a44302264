#pragma once

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/renderer/RenderCommand.h"

#include <GLES2/gl2.h>

namespace engine
{

class GLProgram;
struct RenderContext;
class TextureAtlas;

/// Draws a whole texture atlas in one call at its place in the render pass,
/// after the renderer has drawn every pending batch.
///
/// Neither the program nor the atlas is retained: both must outlive the
/// render pass.
class BatchCommand : public RenderCommand
{
public:
    BatchCommand();
    ~BatchCommand() override = default;

    /// Takes the texture from the atlas.
    void init(float globalOrder, GLProgram* program, BlendFunc blendType, TextureAtlas* textureAtlas,
              const Mat4& modelView, uint32_t flags);

    /// Uses the program with the model-view, binds the texture, sets the
    /// blend function and draws every quad of the atlas.
    void execute(const RenderContext& context);

    GLuint getTextureID() const { return m_textureID; }
    GLProgram* getProgram() const { return m_program; }
    const BlendFunc& getBlendType() const { return m_blendType; }
    TextureAtlas* getTextureAtlas() const { return m_textureAtlas; }
    const Mat4& getModelView() const { return m_mv; }

private:
    GLuint m_textureID = 0;
    GLProgram* m_program = nullptr;
    BlendFunc m_blendType = BlendFunc::DISABLE;
    TextureAtlas* m_textureAtlas = nullptr;
    Mat4 m_mv;
};

} // namespace engine
