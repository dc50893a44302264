/*
 * Tests GLProgram in three layers. Pure source assembly is checked with no GL context. Compile and
 * link go through the fixture's makeProgram, and attribute indices, user and built-in uniforms,
 * and usage flags are read back from the linked program. The uniform value cache is checked by
 * counting glUniform calls recorded after GLCallLog::start. Finally, pixel readbacks show the
 * built-in matrices and time values reach a shader.
 */
#include "engine/renderer/GLProgram.h"

#include "RendererTest.h"
#include "support/LogCapture.h"

#include <cmath>
#include <regex>
#include <string>

namespace
{

using engine::GLProgram;
using engine::detail::GLCallLog;

class GLProgramTest : public test::RendererTest
{
};

// Shared vertex stage. It folds a_color and a_texCoord into v_color so the linker keeps all three
// attributes active, which the fixed-index test relies on.
const char* const kPassVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec4 v_color;
void main() { gl_Position = a_position; v_color = a_color + vec4(a_texCoord, 0.0, 0.0); }
)";

TEST(GLProgramSource, DefinesBecomeDefineLines)
{
    struct Case
    {
        const char* defines;
        const char* expected;
    };
    // Each ';'-separated piece becomes "#define piece" plus a newline. "A;" shows that a trailing
    // separator yields an empty define line. An empty string yields no lines.
    const Case cases[] = {
        {"", ""},
        {"A", "#define A\n"},
        {"A;B", "#define A\n#define B\n"},
        {"A;", "#define A\n#define \n"},
        {"N 3;USE_X", "#define N 3\n#define USE_X\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GLProgram::convertDefines(c.defines), c.expected) << c.defines;
}

TEST(GLProgramSource, PrecisionDependsOnTheStage)
{
    const auto vert = GLProgram::composeShaderSource(GL_VERTEX_SHADER, "V", "#define A\n");
    const auto frag = GLProgram::composeShaderSource(GL_FRAGMENT_SHADER, "F", "");
    // The source is built from four pieces in order: precision header, shared uniform
    // declarations, define lines, then the body. The vertex stage gets highp and the fragment
    // stage gets mediump.
    ASSERT_EQ(vert.size(), 4u);
    EXPECT_EQ(vert[0], "precision highp float;\n precision highp int;\n");
    EXPECT_EQ(frag[0], "precision mediump float;\n precision mediump int;\n");
    EXPECT_EQ(vert[1], GLProgram::SHADER_UNIFORMS);
    EXPECT_EQ(vert[2], "#define A\n");
    EXPECT_EQ(vert[3], "V");
    EXPECT_EQ(frag[2], "");
}

TEST_F(GLProgramTest, DefinesReachTheShader)
{
    const char* frag = R"(
varying vec4 v_color;
#ifdef USE_TINT
uniform vec4 u_tint;
#endif
void main()
{
#ifdef USE_TINT
    gl_FragColor = v_color * u_tint;
#else
    gl_FragColor = v_color;
#endif
}
)";
    auto plain = engine::RefPtr<GLProgram>::adopt(new GLProgram());
    ASSERT_TRUE(plain->initWithByteArrays(kPassVert, frag));
    ASSERT_TRUE(plain->link());
    // Without USE_TINT the uniform is compiled out, so no record exists for it.
    EXPECT_EQ(plain->getUniform("u_tint"), nullptr);

    auto tinted = engine::RefPtr<GLProgram>::adopt(new GLProgram());
    // With two defines given, the second still reaches the preprocessor.
    ASSERT_TRUE(tinted->initWithByteArrays(kPassVert, frag, "OTHER;USE_TINT"));
    ASSERT_TRUE(tinted->link());
    EXPECT_NE(tinted->getUniform("u_tint"), nullptr);
}

TEST_F(GLProgramTest, CompileFailureIsReportedAndCleanedUp)
{
    test::LogCapture log;
    auto program = engine::RefPtr<GLProgram>::adopt(new GLProgram());
    EXPECT_FALSE(program->initWithByteArrays(kPassVert, "void main() { this is not glsl }"));
    // A failed compile leaves the program and both shader names at zero, so the later link call
    // refuses to run.
    EXPECT_EQ(program->getProgram(), 0u);
    EXPECT_EQ(program->getVertShader(), 0u);
    EXPECT_EQ(program->getFragShader(), 0u);
    EXPECT_FALSE(program->link());
    EXPECT_TRUE(log.contains("GLProgram: fragment shader failed to compile", engine::LogLevel::Warning));
}

TEST_F(GLProgramTest, LinkFailureIsReportedAndCleanedUp)
{
    test::LogCapture log;
    // The fragment stage reads a varying the vertex stage never declares.
    auto program = engine::RefPtr<GLProgram>::adopt(new GLProgram());
    ASSERT_TRUE(
        program->initWithByteArrays(kPassVert, "varying vec4 v_missing; void main() { gl_FragColor = v_missing; }"));
    EXPECT_FALSE(program->link());
    // A failed link also zeroes all three names, so no half-built GL objects are kept.
    EXPECT_EQ(program->getProgram(), 0u);
    EXPECT_EQ(program->getVertShader(), 0u);
    EXPECT_EQ(program->getFragShader(), 0u);
    EXPECT_TRUE(log.contains("GLProgram: program failed to link", engine::LogLevel::Warning));
}

TEST_F(GLProgramTest, RecordsAttributesAtFixedIndicesAndUserUniforms)
{
    // The fragment stage samples the built-in EN_Texture0 and indexes two array elements, so the
    // array stays active.
    auto program = makeProgram(kPassVert, R"(
varying vec4 v_color;
uniform float u_weights[3];
uniform vec4 u_tint;
void main()
{
    gl_FragColor = v_color * u_tint * (u_weights[0] + u_weights[2]) * texture2D(EN_Texture0, vec2(0.5));
}
)");
    ASSERT_NE(program->getProgram(), 0u);

    struct Attr
    {
        const char* name;
        GLuint index;
    };
    // The attributes must land at indices 0, 1 and 2 whatever the driver would pick, so the fixed
    // binding must be applied before linking.
    for (const Attr& a : {Attr{"a_position", 0}, Attr{"a_color", 1}, Attr{"a_texCoord", 2}})
    {
        const engine::VertexAttrib* attrib = program->getVertexAttrib(a.name);
        ASSERT_NE(attrib, nullptr) << a.name;
        EXPECT_EQ(attrib->index, a.index) << a.name;
    }

    // The array is found by its bare name, and its type is the element type GL_FLOAT.
    const engine::Uniform* weights = program->getUniform("u_weights");
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights->type, static_cast<GLenum>(GL_FLOAT));
    EXPECT_EQ(weights->location, program->getUniformLocation("u_weights"));
    EXPECT_NE(program->getUniform("u_tint"), nullptr);
    // EN_ built-ins are kept out of the user uniforms. That leaves exactly two: u_weights and
    // u_tint.
    EXPECT_EQ(program->getUniform("EN_Texture0"), nullptr);
    EXPECT_EQ(program->getUserUniforms().size(), 2u);
}

TEST_F(GLProgramTest, UsageFlagsFollowTheBuiltinsTheShaderUses)
{
    struct Case
    {
        const char* expression;
        uint32_t flags;
    };
    // Each expression is spliced into the fragment body. The expected flags are the OR of every
    // built-in it references: EN_SinTime and EN_CosTime both set FLAG_USES_TIME, and a plain
    // constant sets none.
    const Case cases[] = {
        {"vec4(1.0)", 0},
        {"EN_SinTime", GLProgram::FLAG_USES_TIME},
        {"EN_CosTime + EN_Random01", GLProgram::FLAG_USES_TIME | GLProgram::FLAG_USES_RANDOM},
        {"EN_PMatrix[0] + EN_MVMatrix[1]", GLProgram::FLAG_USES_P | GLProgram::FLAG_USES_MV},
        {"EN_MVPMatrix[0] + vec4(EN_NormalMatrix[0], 1.0)", GLProgram::FLAG_USES_MVP | GLProgram::FLAG_USES_NORMAL},
    };
    for (const Case& c : cases)
    {
        const std::string frag =
            std::string("varying vec4 v_color; void main() { gl_FragColor = v_color * (") + c.expression + "); }";
        auto program = makeProgram(kPassVert, frag.c_str());
        EXPECT_EQ(program->getUniformFlags(), c.flags) << c.expression;
    }
}

TEST_F(GLProgramTest, OnlyTheUsedTimeUniformIsSent)
{
    auto program = makeProgram(kPassVert, "varying vec4 v_color; void main() { gl_FragColor = v_color * EN_SinTime; }");
    // Built-ins the shader does not use have location -1, which is what lets them be skipped when
    // sending.
    ASSERT_NE(program->getBuiltinUniformLocation(GLProgram::UNIFORM_SIN_TIME), -1);
    EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_TIME), -1);
    test::ScopedRenderContext context;
    context.frame = 10;
    program->use();

    GLCallLog::start();
    // Only EN_SinTime is active, so exactly one glUniform4f is sent, with no matrix and no other
    // time value.
    program->setUniformsForBuiltins(engine::Mat4());
    EXPECT_EQ(GLCallLog::getCalls().size(), 1u);
    EXPECT_EQ(count("glUniform4f"), 1u);

    auto timeless = makeProgram(kPassVert, "varying vec4 v_color; void main() { gl_FragColor = v_color; }");
    timeless->use();
    GLCallLog::start();
    timeless->setUniformsForBuiltins(engine::Mat4());
    // A program that uses no built-ins sends nothing at all.
    EXPECT_TRUE(calls().empty());
}

TEST_F(GLProgramTest, UnchangedUniformValuesAreNotSentAgain)
{
    auto program = makeProgram(kPassVert, "uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }");
    const GLint location = program->getUniformLocation("u_tint");
    program->use();

    GLCallLog::start();
    // The second identical call is suppressed by the value cache. Changing only w sends again.
    // Location -1 is ignored without any GL call.
    program->setUniformLocationWith4f(location, 1, 2, 3, 4);
    program->setUniformLocationWith4f(location, 1, 2, 3, 4);
    EXPECT_EQ(count("glUniform4f"), 1u);
    program->setUniformLocationWith4f(location, 1, 2, 3, 5);
    EXPECT_EQ(count("glUniform4f"), 2u);
    program->setUniformLocationWith4f(-1, 9, 9, 9, 9);
    EXPECT_EQ(count("glUniform4f"), 2u);
}

TEST_F(GLProgramTest, ValueCacheGrowsForLongerValues)
{
    GLProgram program;
    const float four[4] = {1, 2, 3, 4};
    const float changed[4] = {1, 2, 7, 8};

    // Returns true and stores the bytes when they differ from, or are longer than, what is cached.
    // Trace: first 8 bytes give true, then false; 16 bytes grow the entry (true, then false); the
    // 8-byte prefix gives false; new bytes give true; -1 gives false; a fresh location gives true.
    EXPECT_TRUE(program.updateUniformLocation(3, four, 8));
    EXPECT_FALSE(program.updateUniformLocation(3, four, 8));
    EXPECT_TRUE(program.updateUniformLocation(3, four, 16)); // grown to 16 bytes
    EXPECT_FALSE(program.updateUniformLocation(3, four, 16));
    EXPECT_FALSE(program.updateUniformLocation(3, four, 8)); // prefix of what is cached
    EXPECT_TRUE(program.updateUniformLocation(3, changed, 16));
    EXPECT_FALSE(program.updateUniformLocation(-1, four, 16));
    EXPECT_TRUE(program.updateUniformLocation(4, four, 4));
}

TEST_F(GLProgramTest, ResetForgetsNamesLocationsAndCachedValues)
{
    auto program = makeProgram(kPassVert, "varying vec4 v_color; void main() { gl_FragColor = v_color * EN_Time; }");
    const GLuint name = program->getProgram();
    // P is unused, so its location is -1 before reset. After reset every slot reads 0, not -1.
    ASSERT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_P_MATRIX), -1);
    const float value = 1.0f;
    program->updateUniformLocation(0, &value, sizeof(value));

    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    for (int slot = 0; slot < GLProgram::UNIFORM_MAX; ++slot)
        EXPECT_EQ(program->getBuiltinUniformLocation(slot), 0) << slot;
    // The cached value was forgotten, so the same value counts as a change again.
    EXPECT_TRUE(program->updateUniformLocation(0, &value, sizeof(value)));
    // Deleting through engine::GL also clears the state cache's record of the current program.
    engine::GL::deleteProgram(name);
}

TEST_F(GLProgramTest, DescriptionNamesTheGLObjects)
{
    auto program = makeProgram(kPassVert, "varying vec4 v_color; void main() { gl_FragColor = v_color; }");
    // The address prints as at least eight uppercase hex digits. Both shader names read 0 once
    // linking has finished.
    const std::regex pattern("<GLProgram = [0-9A-F]{8,} \\| Program = " + std::to_string(program->getProgram()) +
                             ", VertexShader = 0, FragmentShader = 0>");
    EXPECT_TRUE(std::regex_match(program->getDescription(), pattern)) << program->getDescription();
}

TEST_F(GLProgramTest, BuiltinMatricesAndTimeReachTheShader)
{
    // P scales by one half and MV moves right by one: P x MV maps the
    // full-screen quad onto the right half; MV x P would give a quarter.
    test::ScopedRenderContext context;
    engine::Mat4::createScale(0.5f, 0.5f, 1.0f, &context.projection);
    engine::Mat4 modelView;
    engine::Mat4::createTranslation(1.0f, 1.0f, 0.0f, &modelView);
    context.frame = 30;
    context.animationInterval = 1.0f / 60.0f; // t = 0.5

    auto program = makeProgram(R"(
attribute vec4 a_position;
void main() { gl_Position = EN_MVPMatrix * a_position; }
)",
                               R"(
void main() { gl_FragColor = vec4(EN_Time.y, EN_SinTime.w, EN_CosTime.w, 1.0); }
)");
    engine::GL::blendFunc(GL_ONE, GL_ZERO);
    program->use();
    program->setUniformsForBuiltins(modelView);
    drawFullScreenQuad();

    // MV moves x and y from [-1,1] to [0,2], then P halves them to [0,1], so only the top-right
    // quadrant is drawn. Colour: EN_Time.y = 0.5 gives 127.5, sin 0.5 ≈ 0.479 gives about 122, and
    // cos 0.5 ≈ 0.878 gives about 224.
    const engine::Color4B inside = readPixel(kWidth * 3 / 4, kHeight * 3 / 4);
    EXPECT_NEAR(inside.r, 0.5 * 255, 2);
    EXPECT_NEAR(inside.g, std::sin(0.5) * 255, 2);
    EXPECT_NEAR(inside.b, std::cos(0.5) * 255, 2);
    EXPECT_EQ(inside.a, 255);
    // The bottom-left and bottom-right samples lie outside the drawn quadrant, so nothing was
    // written there.
    EXPECT_EQ(readPixel(kWidth / 4, kHeight / 4).a, 0);
    EXPECT_EQ(readPixel(kWidth * 3 / 4, kHeight / 4).a, 0);
}

TEST_F(GLProgramTest, NormalMatrixIsTheInverseTransposeWithoutTranslation)
{
    test::ScopedRenderContext context;
    engine::Mat4 modelView;
    engine::Mat4::createScale(2.0f, 4.0f, 1.0f, &modelView);
    // This adds a translation term. The expected colour ignores it, showing that only the upper
    // 3×3 feeds the normal matrix.
    modelView.m[12] = 5.0f;

    // Row sums of the normal matrix scaled into colour: diag(1/2, 1/4, 1).
    auto program = makeProgram("attribute vec4 a_position; void main() { gl_Position = a_position; }",
                               "void main() { gl_FragColor = vec4(EN_NormalMatrix * vec3(1.0), 1.0); }");
    engine::GL::blendFunc(GL_ONE, GL_ZERO);
    program->use();
    program->setUniformsForBuiltins(modelView);
    drawFullScreenQuad();

    const engine::Color4B pixel = readPixel(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(pixel.r, 0.5 * 255, 2);
    EXPECT_NEAR(pixel.g, 0.25 * 255, 2);
    EXPECT_NEAR(pixel.b, 255, 2);
}

} // namespace
