/*
 * Tests GLProgramState, the per-program record of user uniform values that apply sends together
 * with the built-ins. The state cache keeps one shared state per GLProgram. Uniforms are set by
 * name: unknown names are ignored, and unset values are sent as zero once. Texture uniforms,
 * callback uniforms and the node binding are covered, as is the reference a state holds on its
 * program.
 */
#include "engine/renderer/GLProgramState.h"

#include "engine/renderer/GLProgramStateCache.h"

#include "RendererTest.h"

#include <string>

namespace
{

using engine::GLProgramState;
using engine::detail::GLCallLog;

class GLProgramStateTest : public test::RendererTest
{
};

const char* const kUniformsVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() { gl_Position = a_position; v_texCoord = a_texCoord; }
)";

// Every kind of user uniform a program state sends, mixed into one colour.
const char* const kUniformsFrag = R"(
varying vec2 v_texCoord;
uniform vec4 u_tint;
uniform float u_scale;
uniform vec2 u_offset;
uniform mat4 u_matrix;
uniform sampler2D u_second;
void main()
{
    vec4 c = texture2D(u_second, v_texCoord) * u_tint * u_scale;
    gl_FragColor = u_matrix * c + vec4(u_offset, 0.0, 0.0);
}
)";

TEST_F(GLProgramStateTest, OneSharedStatePerProgram)
{
    GLProgramState* a = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    GLProgramState* b = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, GLProgramState::getOrCreateWithGLProgram(a->getGLProgram()));
    // The cache is the only holder, so handing out the state adds no reference for the caller.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_NE(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"), a);
    // Two distinct programs give two entries, and repeated calls for the same program add none.
    EXPECT_EQ(engine::GLProgramStateCache::getInstance()->getStateCount(), 2u);
}

TEST_F(GLProgramStateTest, UnknownProgramNameGivesNoState)
{
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderNoSuchThing"), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
}

TEST_F(GLProgramStateTest, UniformCountCountsUserUniformsEvenWhenUnset)
{
    // User uniforms count even before any value is set, and nothing has set a vertex attribute
    // flag.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP")->getUniformCount(), 0);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor")->getUniformCount(), 1);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor")->getVertexAttribsFlags(),
              0u);
}

TEST_F(GLProgramStateTest, SettingAnUnknownUniformChangesNothing)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    state->setUniformFloat("u_nope", 1.0f);
    state->setUniformVec4("u_nope", 1, 2, 3, 4);
    EXPECT_EQ(state->getUniformCount(), 1);
    EXPECT_EQ(state->getUniformValue("u_nope"), nullptr);
    ASSERT_NE(state->getUniformValue("u_color"), nullptr);
    // u_color already has a VALUE entry before anything is assigned to it.
    EXPECT_EQ(state->getUniformValue("u_color")->getType(), engine::UniformValue::Type::VALUE);
}

TEST_F(GLProgramStateTest, UnsetFloatUniformSendsZeroOnce)
{
    auto program = makeProgram(kUniformsVert, "uniform float u_level; void main() { gl_FragColor = vec4(u_level); }");
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program.get());

    GLCallLog::start();
    // The first apply sends 0 for the unset float. The second is suppressed by the program's value
    // cache.
    state->apply(engine::Mat4());
    state->apply(engine::Mat4());
    EXPECT_EQ(count("glUniform1f"), 1u);
    GLfloat sent = -1.0f;
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_level"), &sent);
    EXPECT_EQ(sent, 0.0f);

    state->setUniformFloat("u_level", 0.25f);
    state->applyUniforms();
    EXPECT_EQ(count("glUniform1f"), 2u);
}

TEST_F(GLProgramStateTest, UserUniformsReachTheShader)
{
    auto program = makeProgram(kUniformsVert, kUniformsFrag);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program.get());
    // Five user uniforms, the sampler included.
    ASSERT_EQ(state->getUniformCount(), 5);

    const GLuint texture = makeTexture(1, 1, {255, 255, 255, 255});
    // The matrix is symmetric, so the result is the same whether the constructor takes rows or
    // columns.
    engine::Mat4 swapRedBlue(0, 0, 1, 0, //
                             0, 1, 0, 0, //
                             1, 0, 0, 0, //
                             0, 0, 0, 1);
    // The state owns this binding, so apply binds the texture for the draw without a direct
    // bindTexture2D.
    state->setUniformTexture("u_second", texture);
    state->setUniformVec4("u_tint", 1.0f, 0.5f, 0.0f, 1.0f);
    state->setUniformFloat("u_scale", 0.8f);
    state->setUniformVec2("u_offset", 0.0f, 0.2f);
    state->setUniformMat4("u_matrix", swapRedBlue);

    engine::GL::blendFunc(GL_ONE, GL_ZERO);
    state->apply(engine::Mat4());
    drawFullScreenQuad();

    // tint x scale = (0.8, 0.4, 0, 0.8); red and blue swapped; green + 0.2.
    const engine::Color4B pixel = readPixel(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(pixel.r, 0, 1);
    EXPECT_NEAR(pixel.g, 0.6 * 255, 2);
    EXPECT_NEAR(pixel.b, 0.8 * 255, 2);
    EXPECT_NEAR(pixel.a, 0.8 * 255, 2);
    EXPECT_TRUE(engine::GL::checkStateCache().empty());

    engine::GL::enableVertexAttribs(0);
    engine::GL::deleteTexture(texture);
}

TEST_F(GLProgramStateTest, BuiltinUniformColourProgramTakesItsColourFromTheState)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    const GLuint texture = makeTexture(1, 1, {255, 255, 255, 255});
    // The white texel times this colour gives pure green.
    state->setUniformVec4("u_color", 0.0f, 1.0f, 0.0f, 1.0f);

    engine::GL::blendFunc(GL_ONE, GL_ZERO);
    engine::GL::bindTexture2D(texture);
    state->apply(engine::Mat4());
    drawFullScreenQuad();

    EXPECT_EQ(readPixel(kWidth / 2, kHeight / 2), engine::Color4B(0, 255, 0, 255));
    engine::GL::enableVertexAttribs(0);
    engine::GL::deleteTexture(texture);
}

TEST_F(GLProgramStateTest, CallbackUniformsAreCalledWithTheirRecord)
{
    auto program = makeProgram(kUniformsVert, "uniform float u_level; void main() { gl_FragColor = vec4(u_level); }");
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program.get());
    int calls = 0;
    // The callback runs on every applyUniforms and receives the program and the uniform record. It
    // bypasses the value cache, so there are two calls.
    state->setUniformCallback("u_level",
                              [&](engine::GLProgram* p, engine::Uniform* u)
                              {
                                  ++calls;
                                  EXPECT_EQ(p, program.get());
                                  EXPECT_EQ(u->name, "u_level");
                              });
    state->applyUniforms();
    state->applyUniforms();
    EXPECT_EQ(calls, 2);
}

TEST_F(GLProgramStateTest, NodeBindingIsRecordedNotRetained)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP");
    auto* node = reinterpret_cast<engine::Node*>(0x1234);
    // The test never dereferences the pointer. It checks only that the same value comes back.
    state->setNodeBinding(node);
    EXPECT_EQ(state->getNodeBinding(), node);
}

TEST_F(GLProgramStateTest, ReleasingTheLastStateReleasesItsProgram)
{
    auto program = makeProgram(kUniformsVert, "void main() { gl_FragColor = vec4(1.0); }");
    GLProgramState::getOrCreateWithGLProgram(program.get());
    // The count of 2 is the test's own RefPtr plus the state. Removing the state drops it to 1,
    // and removing it a second time reports false.
    EXPECT_EQ(program->getReferenceCount(), 2u);
    EXPECT_TRUE(engine::GLProgramStateCache::getInstance()->removeGLProgramState(program.get()));
    EXPECT_EQ(program->getReferenceCount(), 1u);
    EXPECT_FALSE(engine::GLProgramStateCache::getInstance()->removeGLProgramState(program.get()));
}

} // namespace
