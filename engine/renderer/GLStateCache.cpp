/*
 * Keeps a process-wide record of GL binding state in file-scope variables and issues a GL call
 * only when a request differs from that record. Each setter compares the request with its cached
 * value, updates the cache, traces the call and then calls GL. The delete functions first drop any
 * cached reference to the name they delete. invalidateStateCache runs the listener and then resets
 * the record so the next request of each kind reaches GL. checkStateCache reads the same state
 * back with glGet calls and reports every difference, including differences in the default
 * render-state block that setBlending keeps in step.
 */
#include "engine/renderer/GLStateCache.h"

#include "engine/core/Log.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLExtensions.h"
#include "engine/renderer/RenderState.h"

#include <GLES2/gl2ext.h> // Required for: GL_VERTEX_ARRAY_BINDING_OES

#include <cstdio>

namespace engine
{
namespace GL
{

namespace
{

// Marker for a value the cache does not know; any request with another value compares unequal to
// it, so the first such request after start-up or invalidation reaches GL.
constexpr GLuint kUnknown = static_cast<GLuint>(-1);

GLuint s_currentProgram = kUnknown;
// One cached texture name per unit, indexed by unit number 0 to 15; the initialiser lists the
// marker sixteen times to match MAX_ACTIVE_TEXTURE.
GLuint s_boundTextures[MAX_ACTIVE_TEXTURE] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                              kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                              kUnknown, kUnknown, kUnknown, kUnknown};
// Target of each cached binding, for the debug check only.
GLenum s_boundTargets[MAX_ACTIVE_TEXTURE] = {};
// Holds a GL_TEXTUREn enum, not a unit index, and invalidateStateCache leaves it as it is.
GLenum s_activeTexture = kUnknown;
// Source and destination are cached as a pair; blendFunc skips only when both match.
GLenum s_blendingSource = kUnknown;
GLenum s_blendingDest = kUnknown;
// Starts at 0 rather than the marker, so a bindVAO(0) before any other bind is skipped.
GLuint s_vao = 0;
void (*s_invalidateListener)() = nullptr;
// Bit i set means enableVertexAttribs last left vertex attribute array i enabled.
uint32_t s_attributeFlags = 0;

#ifndef NDEBUG
bool s_stateCheckEnabled = true;
#else
bool s_stateCheckEnabled = false;
#endif

// Applies a blend pair to GL and mirrors it into the default render-state block when one exists,
// so that block and GL agree when checkStateCache compares them.
void setBlending(GLenum sfactor, GLenum dfactor)
{
    RenderState::StateBlock* defaultState = RenderState::StateBlock::_defaultState.get();
    // (GL_ONE, GL_ZERO) passes the source colour through unchanged, so it is treated as blending
    // off; glBlendFunc is not called and GL keeps whatever factors it had.
    if (sfactor == GL_ONE && dfactor == GL_ZERO)
    {
        ENGINE_GL_TRACE("glDisable(GL_BLEND)");
        glDisable(GL_BLEND);
        // Only the enabled flag is mirrored here; the block's blend function keeps its previous
        // value.
        if (defaultState)
            defaultState->setBlend(false);
    }
    else
    {
        ENGINE_GL_TRACE("glEnable(GL_BLEND)");
        glEnable(GL_BLEND);
        ENGINE_GL_TRACE("glBlendFunc(%s, %s)", detail::GLCallLog::enumName(sfactor).c_str(),
                        detail::GLCallLog::enumName(dfactor).c_str());
        glBlendFunc(sfactor, dfactor);
        if (defaultState)
        {
            defaultState->setBlend(true);
            defaultState->setBlendFunc(sfactor, dfactor);
        }
    }
}

} // namespace

// Stores a single listener; a later call replaces it and null removes it.
void setInvalidateListener(void (*listener)())
{
    s_invalidateListener = listener;
}

void invalidateStateCache()
{
    // The listener runs before anything is cleared, so it can still read the old blend pair
    // through getBlendFunc.
    if (s_invalidateListener)
        s_invalidateListener();

    s_currentProgram = kUnknown;
    for (GLuint& texture : s_boundTextures)
        texture = kUnknown;
    s_blendingSource = kUnknown;
    s_blendingDest = kUnknown;
    // The vertex array and attribute flags go back to 0, not to the marker, so afterwards
    // bindVAO(0) and enableVertexAttribs(0) are skipped as if GL already held them;
    // s_activeTexture and s_boundTargets keep their values.
    s_vao = 0;
    s_attributeFlags = 0;
}

void useProgram(GLuint program)
{
    // Program 0 is cached like any other name, so repeated useProgram(0) calls reach GL once.
    if (program == s_currentProgram)
        return;
    s_currentProgram = program;
    ENGINE_GL_TRACE("glUseProgram(%u)", program);
    glUseProgram(program);
}

void deleteProgram(GLuint program)
{
    // Only the current program is forgotten; GL may hand the deleted name out again, and a later
    // useProgram of that name must not be skipped.
    if (program == s_currentProgram)
        s_currentProgram = kUnknown;
    ENGINE_GL_TRACE("glDeleteProgram(%u)", program);
    glDeleteProgram(program);
}

void bindTexture2D(GLuint textureId)
{
    // Unit 0 with GL_TEXTURE_2D, through the same cache as every other unit.
    bindTexture2DN(0, textureId);
}

void bindTexture2DN(GLuint textureUnit, GLuint textureId)
{
    bindTextureN(textureUnit, textureId, GL_TEXTURE_2D);
}

void bindTextureN(GLuint textureUnit, GLuint textureId, GLenum textureType)
{
    // Units 16 and up have no cache slot and are never bound; the check comes before any array
    // access.
    if (textureUnit >= MAX_ACTIVE_TEXTURE)
    {
        logWarning("GL: texture unit %u out of range (0 to %u), bind of texture %u ignored", textureUnit,
                   MAX_ACTIVE_TEXTURE - 1, textureId);
        return;
    }
    // A hit is decided by the name alone, and on a hit neither the active unit nor the recorded
    // target changes.
    if (s_boundTextures[textureUnit] == textureId)
        return;
    s_boundTextures[textureUnit] = textureId;
    s_boundTargets[textureUnit] = textureType;

    // GL numbers units from GL_TEXTURE0, so unit 3 becomes GL_TEXTURE0 + 3.
    const GLenum unit = GL_TEXTURE0 + textureUnit;
    // The active unit changes only on a miss, so after a call that hits it is still whatever an
    // earlier bind left.
    if (s_activeTexture != unit)
    {
        s_activeTexture = unit;
        ENGINE_GL_TRACE("glActiveTexture(%s)", detail::GLCallLog::enumName(unit).c_str());
        glActiveTexture(unit);
    }
    ENGINE_GL_TRACE("glBindTexture(%s, %u)", detail::GLCallLog::enumName(textureType).c_str(), textureId);
    glBindTexture(textureType, textureId);
}

void deleteTexture(GLuint textureId)
{
    // Every unit holding the name is forgotten, because the same texture may be bound on several
    // units.
    for (GLuint& texture : s_boundTextures)
    {
        if (texture == textureId)
            texture = kUnknown;
    }
    ENGINE_GL_TRACE("glDeleteTextures(%u)", textureId);
    glDeleteTextures(1, &textureId);
}

void blendFunc(GLenum sfactor, GLenum dfactor)
{
    // After invalidation both cached factors hold the marker, so any real pair goes through.
    if (sfactor == s_blendingSource && dfactor == s_blendingDest)
        return;
    s_blendingSource = sfactor;
    s_blendingDest = dfactor;
    setBlending(sfactor, dfactor);
}

bool getBlendFunc(GLenum* sfactor, GLenum* dfactor)
{
    // Returns false without writing either output when the pair is unknown or either pointer is
    // null.
    if (s_blendingSource == kUnknown || !sfactor || !dfactor)
        return false;
    *sfactor = s_blendingSource;
    *dfactor = s_blendingDest;
    return true;
}

void bindVAO(GLuint vaoId)
{
    // Without a configuration or shareable VAO support nothing is bound and the cache is left as
    // it was; checkStateCache skips the vertex-array comparison in the same case.
    Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsShareableVAO())
        return;
    if (s_vao == vaoId)
        return;
    s_vao = vaoId;
    ENGINE_GL_TRACE("glBindVertexArrayOES(%u)", vaoId);
    glext::bindVertexArray(vaoId);
}

void enableVertexAttribs(uint32_t flags)
{
    // Attribute enables belong to the bound vertex array, so binding 0 first makes them change the
    // default array state that s_attributeFlags describes; without VAO support this call does
    // nothing.
    bindVAO(0);

    // Only indices 0 to 15 are compared, and only arrays whose bit differs from the cache are sent
    // to GL. For example, cached 0b101 and flags 0b011 enable array 1, disable array 2 and leave
    // array 0 alone.
    for (GLuint i = 0; i < 16; ++i)
    {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        if (wanted == ((s_attributeFlags & bit) != 0))
            continue;
        if (wanted)
        {
            ENGINE_GL_TRACE("glEnableVertexAttribArray(%u)", i);
            glEnableVertexAttribArray(i);
        }
        else
        {
            ENGINE_GL_TRACE("glDisableVertexAttribArray(%u)", i);
            glDisableVertexAttribArray(i);
        }
    }
    // The whole word is stored, including any bits above 15 that the loop never applied.
    s_attributeFlags = flags;
}

// No-op entry point; nothing in the cache depends on the projection.
void setProjectionMatrixDirty() {}

// --- debug check ------------------------------------------------------------

namespace
{

// Collects one text line per differing pair during a single checkStateCache run.
class Mismatches
{
public:
    // Both values are widened to long long for printing, so enums, names and bools all appear as
    // numbers; snprintf cuts a line longer than 159 characters.
    template <typename T> void expect(const char* what, T cached, T actual)
    {
        if (cached == actual)
            return;
        char line[160];
        std::snprintf(line, sizeof(line), "%s: cache has %lld, GL has %lld", what, static_cast<long long>(cached),
                      static_cast<long long>(actual));
        m_lines.emplace_back(line);
    }

    // Moves the lines out; a later call returns only what was added since.
    std::vector<std::string> take() { return std::move(m_lines); }

private:
    std::vector<std::string> m_lines;
};

GLint getInteger(GLenum name)
{
    // Starts at 0 so the result is 0 if GL writes nothing.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

bool isEnabled(GLenum cap)
{
    return glIsEnabled(cap) == GL_TRUE;
}

} // namespace

// Reads each cached value back from GL and skips every entry that holds the marker.
std::vector<std::string> checkStateCache()
{
    Mismatches m;

    if (s_currentProgram != kUnknown)
        m.expect("current program", s_currentProgram, static_cast<GLuint>(getInteger(GL_CURRENT_PROGRAM)));

    // Read before the texture loop changes the active unit; the value is used both for the
    // comparison and to restore the unit afterwards.
    const GLenum activeTexture = static_cast<GLenum>(getInteger(GL_ACTIVE_TEXTURE));
    if (s_activeTexture != kUnknown)
        m.expect("active texture unit", s_activeTexture, activeTexture);

    // Stops at the smaller of 16 and the driver's unit count, so no query names a unit GL lacks.
    const GLint units = getInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    for (GLuint unit = 0; unit < MAX_ACTIVE_TEXTURE && static_cast<GLint>(unit) < units; ++unit)
    {
        if (s_boundTextures[unit] == kUnknown)
            continue;
        // This switch goes straight to GL, outside the cache; the original unit is put back after
        // the loop so the cached active unit stays true.
        glActiveTexture(GL_TEXTURE0 + unit);
        // The target recorded by bindTextureN picks the query: cube-map names are read from the
        // cube-map binding, everything else from the 2D binding.
        const GLint bound = getInteger(s_boundTargets[unit] == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP
                                                                                   : GL_TEXTURE_BINDING_2D);
        char what[48];
        std::snprintf(what, sizeof(what), "texture on unit %u", unit);
        m.expect(what, s_boundTextures[unit], static_cast<GLuint>(bound));
    }
    glActiveTexture(activeTexture);

    if (s_blendingSource != kUnknown)
    {
        // When blending is off glBlendFunc was never called, so GL's factors need not match the
        // cache and are not compared.
        const bool off = s_blendingSource == GL_ONE && s_blendingDest == GL_ZERO;
        if (!off)
        {
            m.expect("blend source", s_blendingSource, static_cast<GLenum>(getInteger(GL_BLEND_SRC_RGB)));
            m.expect("blend destination", s_blendingDest, static_cast<GLenum>(getInteger(GL_BLEND_DST_RGB)));
        }
    }

    Configuration* configuration = Configuration::getInstance();
    if (configuration && configuration->supportsShareableVAO())
        m.expect("vertex array", s_vao, static_cast<GLuint>(getInteger(GL_VERTEX_ARRAY_BINDING_OES)));

    // With a VAO bound the enabled arrays are that VAO's, which the cache
    // does not track.
    if (s_vao == 0)
    {
        const GLint attribs = getInteger(GL_MAX_VERTEX_ATTRIBS);
        for (GLint i = 0; i < 16 && i < attribs; ++i)
        {
            GLint enabled = 0;
            glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            char what[48];
            std::snprintf(what, sizeof(what), "vertex attribute array %d enabled", i);
            // Compares bit i of the cached flags, as 0 or 1, with GL's enabled state.
            m.expect(what, (s_attributeFlags >> i) & 1u, enabled ? 1u : 0u);
        }
    }

    // Each entry expects the block's value when its bit is set and a fixed value otherwise. For
    // example, the depth function is expected to be GL_LESS when RS_DEPTH_FUNC is clear.
    if (const RenderState::StateBlock* def = RenderState::StateBlock::_defaultState.get())
    {
        using Block = RenderState::StateBlock;
        // A clear bit means GL holds the default; a set bit, the block's value.
        const uint64_t bits = def->getBits();
        m.expect("blend enabled", (bits & Block::RS_BLEND) ? def->isBlend() : true, isEnabled(GL_BLEND));
        // The block's factors are compared only while GL has blending on, since setBlending does
        // not call glBlendFunc when it turns blending off.
        if (isEnabled(GL_BLEND) && (bits & Block::RS_BLEND_FUNC))
        {
            m.expect("default block blend source", def->getBlendSrc(),
                     static_cast<GLenum>(getInteger(GL_BLEND_SRC_RGB)));
            m.expect("default block blend destination", def->getBlendDst(),
                     static_cast<GLenum>(getInteger(GL_BLEND_DST_RGB)));
        }
        m.expect("cull face enabled", (bits & Block::RS_CULL_FACE) ? def->isCullFace() : false,
                 isEnabled(GL_CULL_FACE));
        m.expect("cull face side", (bits & Block::RS_CULL_FACE_SIDE) ? def->getCullFaceSide() : GLenum(GL_BACK),
                 static_cast<GLenum>(getInteger(GL_CULL_FACE_MODE)));
        m.expect("front face", (bits & Block::RS_FRONT_FACE) ? def->getFrontFace() : GLenum(GL_CCW),
                 static_cast<GLenum>(getInteger(GL_FRONT_FACE)));
        m.expect("depth test enabled", (bits & Block::RS_DEPTH_TEST) ? def->isDepthTest() : true,
                 isEnabled(GL_DEPTH_TEST));
        m.expect("depth write", (bits & Block::RS_DEPTH_WRITE) ? def->isDepthWrite() : false,
                 getInteger(GL_DEPTH_WRITEMASK) != 0);
        m.expect("depth function", (bits & Block::RS_DEPTH_FUNC) ? def->getDepthFunction() : GLenum(GL_LESS),
                 static_cast<GLenum>(getInteger(GL_DEPTH_FUNC)));
    }

    // Each mismatch is logged as well as returned, so it reaches the log even when a caller
    // ignores the result.
    std::vector<std::string> lines = m.take();
    for (const std::string& line : lines)
        logWarning("GL: state changed behind the state cache: %s", line.c_str());
    return lines;
}

bool isStateCheckEnabled()
{
    return s_stateCheckEnabled;
}

void setStateCheckEnabled(bool enabled)
{
    // Stores the flag only; the check runs wherever isStateCheckEnabled is read.
    s_stateCheckEnabled = enabled;
}

} // namespace GL
} // namespace engine
