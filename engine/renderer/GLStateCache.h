#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

/// The GL state cache: remembers the current program, the 2D textures bound
/// on units 0 to 15, the active unit, the blend function, the bound
/// vertex-array object and the enabled vertex-attribute arrays, and skips GL
/// calls that would change nothing.
///
/// Every program switch, texture bind, blend change and vertex-array bind in
/// the engine goes through here; code that calls GL for these directly makes
/// the cache skip a needed call later. `checkStateCache` catches that in
/// debug builds. Engine thread only (the GL context's thread).
namespace GL
{

/// Bits of `enableVertexAttribs`, one per attribute index of GLProgram.
enum : uint32_t
{
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_NORMAL = 1 << 6,
    VERTEX_ATTRIB_FLAG_BLEND_WEIGHT = 1 << 7,
    VERTEX_ATTRIB_FLAG_BLEND_INDEX = 1 << 8,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

/// Number of texture units the cache tracks.
constexpr GLuint MAX_ACTIVE_TEXTURE = 16;

/// Forgets everything but the active unit (after a context change or a
/// Director reset) and calls the invalidate listener.
void invalidateStateCache();
/// Called first by every invalidateStateCache (the Director resets its
/// matrix stacks with it); null calls nothing.
void setInvalidateListener(void (*listener)());

void useProgram(GLuint program);
/// Deletes the program, forgetting it first when it is current.
void deleteProgram(GLuint program);

/// Binds a 2D texture on unit 0.
void bindTexture2D(GLuint textureId);
/// Binds a 2D texture on `textureUnit` (0 to 15); activates the unit only
/// when the bind is needed. Other units are logged and ignored.
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
/// As bindTexture2DN with another target (GL_TEXTURE_CUBE_MAP).
void bindTextureN(GLuint textureUnit, GLuint textureId, GLenum textureType = GL_TEXTURE_2D);
/// Deletes the texture, forgetting it on every unit first (GL reuses names).
void deleteTexture(GLuint textureId);

/// Sets the blend function; (GL_ONE, GL_ZERO) disables blending instead.
/// Mirrors the change into the default render-state block.
void blendFunc(GLenum sfactor, GLenum dfactor);

/// The blend function the cache last set; false when it does not know one
/// (after invalidation).
bool getBlendFunc(GLenum* sfactor, GLenum* dfactor);

/// Binds a vertex-array object; does nothing without shareable VAOs.
void bindVAO(GLuint vaoId);
/// Enables exactly the attribute arrays whose bits are set (bits 0 to 15),
/// after binding vertex array 0.
void enableVertexAttribs(uint32_t flags);

/// Called by the Director after it changes the projection; nothing to do.
void setProjectionMatrixDirty();

/// Compares the cache and the default render-state block with what GL
/// reports and returns one line per difference (empty when they agree);
/// each line is also logged. Entries the cache does not know are skipped.
/// Costs a round of glGet calls: debug use only.
std::vector<std::string> checkStateCache();

/// Whether the Director runs `checkStateCache` after every frame; on by
/// default in debug builds.
bool isStateCheckEnabled();
void setStateCheckEnabled(bool enabled);

} // namespace GL
} // namespace engine
