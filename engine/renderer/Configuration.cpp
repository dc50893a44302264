/*
 * Lazily builds a single shared Configuration that holds engine settings and GPU facts in one
 * string-keyed Value dictionary. getInstance creates it on the first call and runs init, which
 * stores the four "engine." keys. gatherGPUInfo needs a current GL context. It reads the driver
 * strings and limits, then passes the extension text to gatherExtensionInfo, which sets each
 * capability flag by substring search and copies the flag into the dictionary. getValue and
 * setValue read and write that same dictionary, and getInfo prints all of it.
 */
#include "engine/renderer/Configuration.h"

#include "engine/core/EngineVersion.h"
#include "engine/core/StaticRefPtr.h"

#include <GLES2/gl2.h>

#include <new>

namespace engine
{

namespace
{
// Holds the shared instance. destroyInstance empties it, so a later getInstance builds and
// initialises a fresh one that has no "gl." keys until the probe runs again.
StaticRefPtr<Configuration> s_sharedConfiguration;

// GL_MAX_SAMPLES_APPLE; not in the standard ES 2 headers.
constexpr GLenum kMaxSamplesApple = 0x8D57;

std::string glString(GLenum name)
{
    // glGetString can return null, for example with no current context; the empty string keeps a
    // null pointer out of the std::string.
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}
} // namespace

Configuration* Configuration::getInstance()
{
    if (!s_sharedConfiguration)
    {
        // With nothrow new, a failed allocation leaves the pointer empty, so init is skipped, null
        // is returned and the next call tries again.
        s_sharedConfiguration.adopt(new (std::nothrow) Configuration());
        if (s_sharedConfiguration)
            s_sharedConfiguration->init();
    }
    return s_sharedConfiguration.get();
}

void Configuration::destroyInstance()
{
    s_sharedConfiguration.reset();
}

bool Configuration::init()
{
    m_valueDict["engine.version"] = Value(engineVersion());
    m_valueDict["engine.compiled_with_profiler"] = Value(false);
    m_valueDict["engine.compiled_with_gl_state_cache"] = Value(true);
    m_valueDict["engine.build_type"] = Value("RELEASE");
    return true;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    auto found = m_valueDict.find(key);
    // Returns a reference, so on a miss it refers to the caller's defaultValue, which must outlive
    // the result.
    return found == m_valueDict.end() ? defaultValue : found->second;
}

void Configuration::setValue(const std::string& key, const Value& value)
{
    // operator[] inserts a new key or overwrites an existing one.
    m_valueDict[key] = value;
}

std::string Configuration::getInfo() const
{
    // The dictionary is copied into a Value so that Value's map printer formats it.
    return Value(ValueMap(m_valueDict)).getDescription();
}

void Configuration::gatherGPUInfo()
{
    m_valueDict["gl.vendor"] = Value(glString(GL_VENDOR));
    m_valueDict["gl.renderer"] = Value(glString(GL_RENDERER));
    m_valueDict["gl.version"] = Value(glString(GL_VERSION));

    // Only the pointer is kept here; gatherExtensionInfo copies the text at the end of the probe.
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
    m_valueDict["gl.max_texture_size"] = Value(m_maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &m_maxTextureUnits);
    m_valueDict["gl.max_texture_units"] = Value(m_maxTextureUnits);
    // Unknown to most drivers: leave 0 rather than keep the GL error around.
    m_maxSamplesAllowed = 0;
    glGetIntegerv(kMaxSamplesApple, &m_maxSamplesAllowed);
    // Drains every pending error flag, not only the one the query raised, so later glGetError
    // checks start clean.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    m_valueDict["gl.max_samples_allowed"] = Value(m_maxSamplesAllowed);

    gatherExtensionInfo(reinterpret_cast<const char*>(extensions));
}

void Configuration::gatherExtensionInfo(const char* extensions)
{
    // Tells "the driver gave no text" (null) apart from an empty list; either way every
    // checkForGLExtension call answers false.
    m_hasGLExtensions = extensions != nullptr;
    m_glExtensions = extensions ? extensions : "";

    // Each flag is published under its key as it is found.
    auto detect = [this](bool& supported, const char* key, const char* extension)
    {
        // A plain substring search. The bare "vertex_array_object" passed below therefore matches
        // any extension containing it, such as "GL_OES_vertex_array_object".
        supported = checkForGLExtension(extension);
        m_valueDict[key] = Value(supported);
    };
    detect(m_supportsETC1, "gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture");
    detect(m_supportsS3TC, "gl.supports_S3TC", "GL_EXT_texture_compression_s3tc");
    detect(m_supportsATITC, "gl.supports_ATITC", "GL_AMD_compressed_ATC_texture");
    detect(m_supportsPVRTC, "gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc");
    // Set to true without a lookup, unlike the other flags.
    m_supportsNPOT = true;
    m_valueDict["gl.supports_NPOT"] = Value(true);
    detect(m_supportsBGRA8888, "gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888");
    detect(m_supportsDiscardFramebuffer, "gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer");
    detect(m_supportsShareableVAO, "gl.supports_vertex_array_object", "vertex_array_object");
}

bool Configuration::checkForGLExtension(const char* name) const
{
    return m_hasGLExtensions && m_glExtensions.find(name) != std::string::npos;
}

} // namespace engine
