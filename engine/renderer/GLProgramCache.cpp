/*
 * Keeps a lazily created shared map from program names to GLProgram objects, seeded with the 28
 * built-in programs described by a table of names and shader-source pointers. Registering a
 * built-in only creates an empty GLProgram and records its table index as unbuilt. The first
 * getGLProgram call for that name compiles it, links it and sets up its uniforms through
 * loadDefaultGLProgram. The reload functions rebuild already-built built-ins inside the same
 * GLProgram object, so pointers held elsewhere stay valid, either after a context loss or when the
 * light counts in Configuration change. Only the three lighting programs get light-count macros
 * prepended to their sources.
 */
#include "engine/renderer/GLProgramCache.h"

#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StaticRefPtr.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"

#include <cstdio>
#include <new>

namespace engine
{

namespace
{

// The one shared cache; it stays empty until getInstance succeeds and again after destroyInstance.
StaticRefPtr<GLProgramCache> s_sharedGLProgramCache;

// Table indices that loadDefaultGLProgram treats specially: entry 10 gets an extra position
// binding, entry 11 a texture-coordinate binding, and entries 20 to 22 (the normal-using 3D
// programs) get the light macros.
constexpr int kTypePositionUColor = 10;
constexpr int kTypePositionLengthTextureColor = 11;
constexpr int kTypeFirstLighting = 20;
constexpr int kTypeLastLighting = 22;

// One table row: the cache key and where to read the vertex and fragment source at build time.
struct BuiltinProgram
{
    const char* name;
    const char* const* vert;
    const char* const* frag;
};

// Indexed by type. Pointers to the source pointers, since some sources are
// assembled at start-up.
const BuiltinProgram kBuiltinPrograms[] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, &shaders::positionTextureColor_vert,
     &shaders::positionTextureColor_frag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionTextureColor_frag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, &shaders::positionTextureColor_vert,
     &shaders::positionTextureColorAlphaTest_frag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionTextureColorAlphaTest_frag},
    {GLProgram::SHADER_NAME_POSITION_COLOR, &shaders::positionColor_vert, &shaders::positionColor_frag},
    {GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, &shaders::positionColorTextureAsPointsize_vert,
     &shaders::positionColor_frag},
    {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionColor_frag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, &shaders::positionTexture_vert, &shaders::positionTexture_frag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, &shaders::positionTexture_vert,
     &shaders::positionTexture_uColor_frag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, &shaders::positionTextureColor_vert,
     &shaders::positionTextureA8Color_frag},
    {GLProgram::SHADER_NAME_POSITION_U_COLOR, &shaders::position_uColor_vert, &shaders::positionColor_frag},
    {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, &shaders::positionColorLengthTexture_vert,
     &shaders::positionColorLengthTexture_frag},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, &shaders::positionTextureColor_vert,
     &shaders::labelDistanceFieldNormal_frag},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, &shaders::positionTextureColor_vert,
     &shaders::labelDistanceFieldGlow_frag},
    {GLProgram::SHADER_NAME_POSITION_GRAYSCALE, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionGrayScale_frag},
    {GLProgram::SHADER_NAME_LABEL_NORMAL, &shaders::positionTextureColor_vert, &shaders::labelNormal_frag},
    {GLProgram::SHADER_NAME_LABEL_OUTLINE, &shaders::positionTextureColor_vert, &shaders::labelOutline_frag},
    {GLProgram::SHADER_3D_POSITION, &shaders::threeDPosition_vert, &shaders::threeDColor_frag},
    {GLProgram::SHADER_3D_POSITION_TEXTURE, &shaders::threeDPosition_vert, &shaders::threeDColorTexture_frag},
    {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, &shaders::threeDSkinPosition_vert, &shaders::threeDColorTexture_frag},
    {GLProgram::SHADER_3D_POSITION_NORMAL, &shaders::threeDPositionNormal_vert, &shaders::threeDColorNormal_frag},
    {GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, &shaders::threeDPositionNormal_vert,
     &shaders::threeDColorNormalTexture_frag},
    {GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, &shaders::threeDSkinPositionNormal_vert,
     &shaders::threeDColorNormalTexture_frag},
    {GLProgram::SHADER_3D_PARTICLE_TEXTURE, &shaders::threeDParticle_vert, &shaders::threeDParticleTexture_frag},
    {GLProgram::SHADER_3D_PARTICLE_COLOR, &shaders::threeDParticle_vert, &shaders::threeDParticleColor_frag},
    {GLProgram::SHADER_3D_SKYBOX, &shaders::threeDSkybox_vert, &shaders::threeDSkybox_frag},
    {GLProgram::SHADER_3D_TERRAIN, &shaders::threeDTerrain_vert, &shaders::threeDTerrain_frag},
    {GLProgram::SHADER_CAMERA_CLEAR, &shaders::cameraClear_vert, &shaders::cameraClear_frag},
};

// The assert ties the table length to the type numbers used above and in loadDefaultGLPrograms, so
// adding a row without updating them fails to compile.
constexpr int kBuiltinProgramCount = static_cast<int>(sizeof(kBuiltinPrograms) / sizeof(kBuiltinPrograms[0]));
static_assert(kBuiltinProgramCount == 28, "one entry per built-in program type");

} // namespace

GLProgramCache* GLProgramCache::getInstance()
{
    if (!s_sharedGLProgramCache)
    {
        // The cache is null if allocation fails, and then nothing is stored.
        auto cache = RefPtr<GLProgramCache>::adopt(new (std::nothrow) GLProgramCache());
        // On any failure the static stays empty, so the next call tries again.
        if (cache && cache->init())
            s_sharedGLProgramCache = std::move(cache);
    }
    return s_sharedGLProgramCache.get();
}

void GLProgramCache::destroyInstance()
{
    // A later getInstance builds a fresh cache in which every built-in is unbuilt again.
    s_sharedGLProgramCache.reset();
}

GLProgramCache::~GLProgramCache() = default;

bool GLProgramCache::init()
{
    // Only registers the built-ins without compiling anything, so this cannot fail.
    loadDefaultGLPrograms();
    return true;
}

void GLProgramCache::loadDefaultGLPrograms()
{
    // The particle colour program is built before the particle texture one.
    static const int order[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 23, 25, 26, 27};
    for (int type : order)
    {
        const char* name = kBuiltinPrograms[type].name;
        // A name that is already present, for example one given through addGLProgram, is left as
        // it is.
        if (m_programs.count(name))
            continue;
        auto program = RefPtr<GLProgram>::adopt(new (std::nothrow) GLProgram());
        if (!program)
            continue;
        m_programs.emplace(name, std::move(program));
        // Building waits for the first getGLProgram with this name.
        m_unbuilt.emplace(name, type);
    }
}

bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type)
{
    // An out-of-range type is rejected before it is used to index the table.
    if (type < 0 || type >= kBuiltinProgramCount)
        return false;

    const BuiltinProgram& builtin = kBuiltinPrograms[type];
    bool built;
    if (type >= kTypeFirstLighting && type <= kTypeLastLighting)
    {
        // With counts of 1, 2 and 3 from Configuration, both sources start with three "#define
        // MAX_..._LIGHT_NUM n" lines. The strings live until initWithByteArrays returns, which is
        // as long as their c_str pointers must stay valid.
        const std::string defines = getShaderMacrosForLight();
        const std::string vert = defines + *builtin.vert;
        const std::string frag = defines + *builtin.frag;
        built = program->initWithByteArrays(vert.c_str(), frag.c_str());
    }
    else
    {
        built = program->initWithByteArrays(*builtin.vert, *builtin.frag);
    }
    if (!built)
        return false;

    // GL applies attribute bindings at the next link, so these calls must come after the shaders
    // are attached and before link.
    if (type == kTypePositionUColor)
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    // The draw node feeds its texture coordinate at the texture-coordinate
    // index, but this shader's input is spelled differently; pin it there.
    if (type == kTypePositionLengthTextureColor)
        program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);

    // link itself binds the standard attribute names and records attributes and uniforms;
    // updateUniforms then needs the linked program to find the built-in locations.
    if (!program->link())
        return false;
    program->updateUniforms();
    return true;
}

void GLProgramCache::reloadDefaultGLProgram(const char* name, int type, bool contextLost)
{
    auto found = m_programs.find(name);
    // An unbuilt program is skipped, because its first getGLProgram builds it from the current
    // sources anyway.
    if (found == m_programs.end() || m_unbuilt.count(name))
        return;
    GLProgram* program = found->second.get();
    const GLuint oldProgram = program->getProgram();
    // reset forgets the old GL names without deleting them, so loadDefaultGLProgram can build new
    // ones into the same object.
    program->reset();
    const bool built = loadDefaultGLProgram(program, type);
    // In a live context the old program is deleted only now, so that the
    // rebuilt one cannot be handed the same name.
    if (!contextLost && oldProgram)
        GL::deleteProgram(oldProgram);
    if (!built)
    {
        logError("GLProgramCache: built-in program '%s' did not rebuild and is removed", name);
        // The object is removed from the cache, and later lookups of this name return null.
        m_programs.erase(found);
    }
}

void GLProgramCache::reloadDefaultGLPrograms()
{
    // Context loss: every built built-in is rebuilt, and the old GL names are not deleted because
    // they no longer exist.
    for (int type = 0; type < kBuiltinProgramCount; ++type)
        reloadDefaultGLProgram(kBuiltinPrograms[type].name, type, true);
}

void GLProgramCache::reloadDefaultGLProgramsRelativeToLights()
{
    // Only types 20 to 22 embed light counts. They are rebuilt in the live context, so their old
    // GL programs are deleted.
    for (int type = kTypeFirstLighting; type <= kTypeLastLighting; ++type)
        reloadDefaultGLProgram(kBuiltinPrograms[type].name, type, false);
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key)
{
    auto found = m_programs.find(key);
    if (found == m_programs.end())
        return nullptr;
    auto unbuilt = m_unbuilt.find(key);
    if (unbuilt != m_unbuilt.end())
    {
        const int type = unbuilt->second;
        // The entry is removed before the build, so a failed build is not tried again on the next
        // request.
        m_unbuilt.erase(unbuilt);
        if (!loadDefaultGLProgram(found->second.get(), type))
        {
            logError("GLProgramCache: built-in program '%s' did not build and is left out", key.c_str());
            m_programs.erase(found);
            return nullptr;
        }
    }
    return found->second.get();
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key)
{
    if (!program)
        return;
    // Removing the unbuilt mark keeps getGLProgram from building the given program as a built-in.
    // The assignment replaces any earlier program under the key.
    m_unbuilt.erase(key);
    m_programs[key].reset(program);
}

std::string GLProgramCache::getShaderMacrosForLight() const
{
    Configuration* conf = Configuration::getInstance();
    char defines[256];
    // The fixed text plus three integers stays well under 256 bytes. Without a Configuration, each
    // count falls back to 1.
    std::snprintf(defines, sizeof(defines),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %d \n",
                  conf ? conf->getMaxSupportDirLightInShader() : 1, conf ? conf->getMaxSupportPointLightInShader() : 1,
                  conf ? conf->getMaxSupportSpotLightInShader() : 1);
    return defines;
}

} // namespace engine
