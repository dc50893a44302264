/*
 * Tests the GLProgramCache singleton. It names 28 built-in programs but compiles each one only
 * when it is first asked for. A lookup returns the same object for a name and null for an unknown
 * or empty name. The tests check each built-in's attributes at fixed indices and its user
 * uniforms, and the light macro text. Reloading the lighting programs relinks them inside the same
 * objects. Destroying the cache drops only its own references.
 */
#include "engine/renderer/GLProgramCache.h"

#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLProgramState.h"

#include "RendererTest.h"

#include <string>

namespace
{

using engine::GLProgram;
using engine::GLProgramCache;

class GLProgramCacheTest : public test::RendererTest
{
protected:
    static GLProgramCache* cache() { return GLProgramCache::getInstance(); }
};

// The 28 names the cache reports through getProgramCount.
const char* const kBuiltinNames[] = {
    "ShaderPositionTextureColor",
    "ShaderPositionTextureColor_noMVP",
    "ShaderPositionTextureColorAlphaTest",
    "ShaderPositionTextureColorAlphaTest_NoMV",
    "ShaderPositionColor",
    "ShaderPositionColorTexAsPointsize",
    "ShaderPositionColor_noMVP",
    "ShaderPositionTexture",
    "ShaderPositionTexture_uColor",
    "ShaderPositionTextureA8Color",
    "ShaderPosition_uColor",
    "ShaderPositionLengthTextureColor",
    "ShaderLabelDFNormal",
    "ShaderLabelDFGlow",
    "ShaderUIGrayScale",
    "ShaderLabelNormal",
    "ShaderLabelOutline",
    "Shader3DPosition",
    "Shader3DPositionTexture",
    "Shader3DSkinPositionTexture",
    "Shader3DPositionNormal",
    "Shader3DPositionNormalTexture",
    "Shader3DSkinPositionNormalTexture",
    "Shader3DParticleTexture",
    "Shader3DParticleColor",
    "Shader3DSkybox",
    "Shader3DTerrain",
    "ShaderCameraClear",
};

bool isLinked(GLuint program)
{
    // Status starts as GL_FALSE, so a name that is not a program still yields false after the
    // failed query.
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return glIsProgram(program) && status == GL_TRUE;
}

TEST_F(GLProgramCacheTest, EveryBuiltinProgramCompilesAndLinks)
{
    ASSERT_NE(cache(), nullptr);
    EXPECT_EQ(cache()->getProgramCount(), 28u);
    for (const char* name : kBuiltinNames)
    {
        GLProgram* program = cache()->getGLProgram(name);
        ASSERT_NE(program, nullptr) << name;
        EXPECT_TRUE(isLinked(program->getProgram())) << name;
        EXPECT_NE(program->getVertexAttrib("a_position"), nullptr) << name;
    }
    // Building all 28 programs must leave no GL error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramCacheTest, ProgramsAreSharedByNameAndUnknownNamesGiveNull)
{
    GLProgram* first = cache()->getGLProgram("ShaderPositionTextureColor_noMVP");
    EXPECT_EQ(cache()->getGLProgram("ShaderPositionTextureColor_noMVP"), first);
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP"), first);
    EXPECT_EQ(cache()->getGLProgram("ShaderNoSuchThing"), nullptr);
    EXPECT_EQ(cache()->getGLProgram(""), nullptr);
}

TEST_F(GLProgramCacheTest, ProgramsReadTheirInputsAtTheFixedIndices)
{
    struct Case
    {
        const char* program;
        const char* attribute;
        GLuint index;
    };
    // Both spellings, a_texCoord and a_texcoord, land at index 2, and a_normal lands at 6.
    const Case cases[] = {
        {"ShaderPosition_uColor", "a_position", 0},
        {"ShaderPositionTextureColor_noMVP", "a_color", 1},
        {"ShaderPositionTextureColor_noMVP", "a_texCoord", 2},
        {"ShaderPositionLengthTextureColor", "a_texcoord", 2},
        {"Shader3DPositionNormal", "a_normal", 6},
    };
    for (const Case& c : cases)
    {
        const engine::VertexAttrib* attribute = cache()->getGLProgram(c.program)->getVertexAttrib(c.attribute);
        ASSERT_NE(attribute, nullptr) << c.program << " " << c.attribute;
        EXPECT_EQ(attribute->index, c.index) << c.program << " " << c.attribute;
    }
}

TEST_F(GLProgramCacheTest, ProgramsDeclareTheirUserUniforms)
{
    struct Case
    {
        const char* program;
        const char* uniform;
    };
    const Case cases[] = {
        {"ShaderPositionTexture_uColor", "u_color"},
        {"ShaderPosition_uColor", "u_pointSize"},
        {"ShaderLabelDFGlow", "u_effectColor"},
        {"ShaderLabelOutline", "u_textColor"},
        {"Shader3DSkybox", "u_Env"},
        {"Shader3DSkinPositionTexture", "u_matrixPalette"},
        {"ShaderCameraClear", "depth"},
        {"Shader3DTerrain", "u_lightDir"},
    };
    for (const Case& c : cases)
        EXPECT_NE(cache()->getGLProgram(c.program)->getUniform(c.uniform), nullptr) << c.program << " " << c.uniform;
    // A program that reads only EN_ built-ins declares no user uniforms.
    EXPECT_TRUE(cache()->getGLProgram("ShaderPositionTextureColor_noMVP")->getUserUniforms().empty());
}

TEST_F(GLProgramCacheTest, ProgramsAreBuiltWhenFirstAskedFor)
{
    // Building a program sets its texture-unit uniforms; a cache made fresh sets none.
    GLProgramCache::destroyInstance();
    engine::detail::GLCallLog::start();
    ASSERT_NE(cache(), nullptr);
    EXPECT_EQ(cache()->getProgramCount(), 28u);
    EXPECT_EQ(count("glUniform1i"), 0u);
    // A fresh cache, and a light reload with nothing built yet, both issue no sampler setup,
    // showing that nothing has been compiled.
    cache()->reloadDefaultGLProgramsRelativeToLights();
    EXPECT_EQ(count("glUniform1i"), 0u);

    GLProgram* program = cache()->getGLProgram("ShaderPositionTexture");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(isLinked(program->getProgram()));
    // The first lookup builds the program and sets its sampler units. The repeat lookup returns
    // the cached object and issues no new calls.
    const size_t built = count("glUniform1i");
    EXPECT_GT(built, 0u);
    EXPECT_EQ(cache()->getGLProgram("ShaderPositionTexture"), program);
    EXPECT_EQ(count("glUniform1i"), built);
}

TEST_F(GLProgramCacheTest, LightMacrosNameOneLightOfEachKind)
{
    // For each light kind, a newline, "#define NAME count " and another newline, using the
    // one-per-kind limits from Configuration.
    EXPECT_EQ(
        cache()->getShaderMacrosForLight(),
        "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n#define MAX_SPOT_LIGHT_NUM 1 \n");
}

TEST_F(GLProgramCacheTest, ReloadingLightingProgramsKeepsTheObjects)
{
    const char* names[] = {"Shader3DPositionNormal", "Shader3DPositionNormalTexture",
                           "Shader3DSkinPositionNormalTexture"};
    GLProgram* programs[3];
    GLuint glNames[3];
    for (int i = 0; i < 3; ++i)
    {
        programs[i] = cache()->getGLProgram(names[i]);
        glNames[i] = programs[i]->getProgram();
    }
    GLProgram* untouched = cache()->getGLProgram("ShaderPositionColor");
    const GLuint untouchedName = untouched->getProgram();

    // Only the three lighting programs are rebuilt. Each keeps its GLProgram object but gets a new
    // GL name, and its old name is deleted.
    cache()->reloadDefaultGLProgramsRelativeToLights();

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(cache()->getGLProgram(names[i]), programs[i]) << names[i];
        EXPECT_NE(programs[i]->getProgram(), glNames[i]) << names[i];
        EXPECT_TRUE(isLinked(programs[i]->getProgram())) << names[i];
        EXPECT_FALSE(glIsProgram(glNames[i])) << names[i] << ": old program deleted";
    }
    EXPECT_EQ(untouched->getProgram(), untouchedName);
}

TEST_F(GLProgramCacheTest, NoMVPProgramDrawsATextureAcrossTheScreen)
{
    // 2x2 texture, bottom row first: red, green / blue, white.
    const GLuint texture = makeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    engine::GLProgramState* state =
        engine::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(state, nullptr);

    engine::GL::blendFunc(GL_ONE, GL_ZERO);
    engine::GL::bindTexture2D(texture);
    // The noMVP program ignores the matrix, so the quad's corners map straight to the screen and
    // each quadrant shows one texel.
    state->apply(engine::Mat4());
    drawFullScreenQuad();

    EXPECT_EQ(readPixel(kWidth / 4, kHeight / 4), engine::Color4B(255, 0, 0, 255));
    EXPECT_EQ(readPixel(kWidth * 3 / 4, kHeight / 4), engine::Color4B(0, 255, 0, 255));
    EXPECT_EQ(readPixel(kWidth / 4, kHeight * 3 / 4), engine::Color4B(0, 0, 255, 255));
    EXPECT_EQ(readPixel(kWidth * 3 / 4, kHeight * 3 / 4), engine::Color4B(255, 255, 255, 255));
    // Drawing through the program state must leave the state cache agreeing with GL.
    EXPECT_TRUE(engine::GL::checkStateCache().empty());

    // Disabling the arrays and deleting through engine::GL keeps the state cache's records valid
    // for the next test.
    engine::GL::enableVertexAttribs(0);
    engine::GL::deleteTexture(texture);
}

TEST_F(GLProgramCacheTest, DestroyingTheCacheKeepsProgramsStatesStillHold)
{
    GLProgram* program = cache()->getGLProgram("ShaderPositionColor_noMVP");
    // Holding the program adds a reference. After the cache is destroyed the count is 1, so the
    // cache released its reference without deleting the program.
    engine::RefPtr<GLProgram> held(program);
    GLProgramCache::destroyInstance();
    EXPECT_EQ(held->getReferenceCount(), 1u);
    EXPECT_TRUE(isLinked(held->getProgram()));
}

} // namespace
