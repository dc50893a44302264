/*
 * engine::GL functions keep a record of GL state: current program, per-unit texture bindings,
 * blend, enabled vertex attribute arrays and VAO. They skip calls that would set the value already
 * recorded. The tests count GLCallLog entries made after GLCallLog::start. invalidateStateCache
 * calls the listener and forgets the records, so the next call is always sent. deleteProgram and
 * deleteTexture drop matching records. checkStateCache compares the records with glGet queries and
 * returns one line for each mismatch.
 */
#include "engine/renderer/GLStateCache.h"

#include "engine/renderer/GLExtensions.h"

#include "RendererTest.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace
{

using engine::detail::GLCallLog;
using Calls = std::vector<std::string>;

const char* const kVert = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
const char* const kFrag = "void main() { gl_FragColor = vec4(1.0); }";

class GLStateCacheTest : public test::RendererTest
{
};

TEST_F(GLStateCacheTest, UseProgramSkipsTheCurrentProgramUntilInvalidated)
{
    auto a = makeProgram(kVert, kFrag);
    auto b = makeProgram(kVert, kFrag);

    GLCallLog::start();
    engine::GL::useProgram(a->getProgram());
    engine::GL::useProgram(a->getProgram());
    engine::GL::useProgram(b->getProgram());
    engine::GL::useProgram(b->getProgram());
    engine::GL::invalidateStateCache();
    engine::GL::useProgram(b->getProgram());

    // Three calls: a, b, and b again once the cache has been invalidated.
    EXPECT_EQ(count("glUseProgram"), 3u);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), b->getProgram());
}

TEST_F(GLStateCacheTest, DeletingTheCurrentProgramForgetsIt)
{
    auto a = makeProgram(kVert, kFrag);
    GLuint name = glCreateProgram();
    engine::GL::useProgram(name);
    // Deleting the current program through the wrapper forgets it, so binding the same name again
    // is sent to GL.
    engine::GL::deleteProgram(name);

    GLCallLog::start();
    engine::GL::useProgram(name);
    EXPECT_EQ(count("glUseProgram"), 1u);
    // Leaves a live program current for whatever runs next.
    engine::GL::useProgram(a->getProgram());
}

TEST_F(GLStateCacheTest, BindingTheSameTextureTwiceBindsOnce)
{
    const GLuint texture = makeTexture(1, 1, {1, 2, 3, 4});

    GLCallLog::start();
    engine::GL::bindTexture2D(texture);
    engine::GL::bindTexture2D(texture);

    EXPECT_EQ(count("glBindTexture"), 1u);
    glDeleteTextures(1, &texture);
}

TEST_F(GLStateCacheTest, BindingOnAnotherUnitActivatesItAndUnitZeroAgain)
{
    const GLuint t1 = makeTexture(1, 1, {1, 2, 3, 4});
    const GLuint t2 = makeTexture(1, 1, {5, 6, 7, 8});
    // Makes unit 0 active and records it before logging starts.
    engine::GL::bindTexture2D(t1); // unit 0 active and known

    GLCallLog::start();
    engine::GL::bindTexture2DN(1, t2);
    engine::GL::bindTexture2DN(1, t2); // equal: not even the unit changes
    engine::GL::bindTexture2D(t2);

    const std::string n2 = std::to_string(t2);
    // Unit 1 is activated and bound. The repeat call sends nothing at all. bindTexture2D then
    // reactivates unit 0 and binds t2 there, because each unit keeps its own record.
    EXPECT_EQ(calls(), (Calls{"glActiveTexture(GL_TEXTURE1)", "glBindTexture(GL_TEXTURE_2D, " + n2 + ")",
                              "glActiveTexture(GL_TEXTURE0)", "glBindTexture(GL_TEXTURE_2D, " + n2 + ")"}));
    EXPECT_TRUE(engine::GL::checkStateCache().empty());
    glDeleteTextures(1, &t1);
    glDeleteTextures(1, &t2);
}

TEST_F(GLStateCacheTest, DeletingATextureForgetsItOnEveryUnit)
{
    const GLuint texture = makeTexture(1, 1, {1, 2, 3, 4});
    engine::GL::bindTexture2DN(0, texture);
    engine::GL::bindTexture2DN(3, texture);
    engine::GL::deleteTexture(texture);

    // GL may hand the same name out again; the cache must bind it anew.
    GLCallLog::start();
    engine::GL::bindTexture2DN(0, texture);
    engine::GL::bindTexture2DN(3, texture);
    // Both units bind again, one call each.
    EXPECT_EQ(count("glBindTexture"), 2u);
}

TEST_F(GLStateCacheTest, TextureUnitsOutOfRangeAreIgnored)
{
    test::LogCapture log;
    GLCallLog::start();
    // The log gives the range as 0 to 15, so MAX_ACTIVE_TEXTURE is itself out of range. Neither
    // bind reaches GL, and a warning is logged.
    engine::GL::bindTexture2DN(engine::GL::MAX_ACTIVE_TEXTURE, 7);
    engine::GL::bindTextureN(1000, 7, GL_TEXTURE_2D);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(log.contains("out of range (0 to 15), bind of texture", engine::LogLevel::Warning));
}

TEST_F(GLStateCacheTest, BlendFunctionOneZeroDisablesBlendingOnce)
{
    GLCallLog::start();
    engine::GL::blendFunc(GL_ONE, GL_ZERO);
    engine::GL::blendFunc(GL_ONE, GL_ZERO);

    // ONE, ZERO means no blending, so only glDisable is sent, with no glBlendFunc, and the repeat
    // call sends nothing. The default StateBlock records blend as off with its RS_BLEND bit set.
    EXPECT_EQ(calls(), Calls{"glDisable(GL_BLEND)"});
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    const auto* def = engine::RenderState::StateBlock::_defaultState.get();
    EXPECT_FALSE(def->isBlend());
    EXPECT_TRUE(def->getBits() & engine::RenderState::StateBlock::RS_BLEND);
}

TEST_F(GLStateCacheTest, ChangedBlendFunctionIsAppliedAndMirroredOnce)
{
    GLCallLog::start();
    engine::GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // as set up: nothing
    engine::GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    engine::GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Blending is enabled first, then the function is set. The third call matches the record and
    // is skipped.
    EXPECT_EQ(calls(), (Calls{"glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)"}));
    GLint src = 0;
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    const auto* def = engine::RenderState::StateBlock::_defaultState.get();
    EXPECT_TRUE(def->isBlend());
    EXPECT_EQ(def->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(def->getBlendDst(), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_TRUE(engine::GL::checkStateCache().empty());
}

TEST_F(GLStateCacheTest, EnableVertexAttribsTouchesOnlyChangedArrays)
{
    // The argument is a bit mask of attribute indices: 3 enables arrays 0 and 1.
    engine::GL::enableVertexAttribs(3);

    GLCallLog::start();
    engine::GL::enableVertexAttribs(7);
    // Going from 3 to 7, only bit 2 is new.
    EXPECT_EQ(calls(), Calls{"glEnableVertexAttribArray(2)"});

    GLCallLog::start();
    engine::GL::enableVertexAttribs(7);
    EXPECT_TRUE(calls().empty());

    GLCallLog::start();
    engine::GL::enableVertexAttribs(1);
    // Going from 7 to 1, bits 1 and 2 are dropped, disabled in ascending order.
    EXPECT_EQ(calls(), (Calls{"glDisableVertexAttribArray(1)", "glDisableVertexAttribArray(2)"}));
    EXPECT_TRUE(engine::GL::checkStateCache().empty());
    // Restores the mask to zero so later tests start with no arrays enabled.
    engine::GL::enableVertexAttribs(0);
}

TEST_F(GLStateCacheTest, EnableVertexAttribsUnbindsAVertexArrayFirst)
{
    ASSERT_TRUE(engine::Configuration::getInstance()->supportsShareableVAO());
    GLuint vao = 0;
    engine::glext::genVertexArrays(1, &vao);

    GLCallLog::start();
    engine::GL::bindVAO(vao);
    engine::GL::bindVAO(vao);
    engine::GL::enableVertexAttribs(1);

    // The repeated bind is skipped. Changing the array mask first unbinds the VAO, so the enable
    // applies to the default vertex arrays.
    EXPECT_EQ(calls(), (Calls{"glBindVertexArrayOES(" + std::to_string(vao) + ")", "glBindVertexArrayOES(0)",
                              "glEnableVertexAttribArray(0)"}));
    EXPECT_TRUE(engine::GL::checkStateCache().empty());
    engine::GL::enableVertexAttribs(0);
    engine::glext::deleteVertexArrays(1, &vao);
}

TEST_F(GLStateCacheTest, BindVAODoesNothingWithoutShareableVAOs)
{
    // Empty extension text turns off shareable VAOs, so bindVAO issues nothing. The later
    // gatherGPUInfo restores the driver's flags for tests that follow.
    engine::Configuration::getInstance()->gatherExtensionInfo("");
    GLCallLog::start();
    engine::GL::bindVAO(5);
    EXPECT_TRUE(calls().empty());
    engine::Configuration::getInstance()->gatherGPUInfo();
}

TEST_F(GLStateCacheTest, InvalidateCallsTheListenerFirst)
{
    static int calls;
    // The counter is static, so the lambda can reach it without capturing anything.
    calls = 0;
    engine::GL::setInvalidateListener([] { ++calls; });
    engine::GL::invalidateStateCache();
    EXPECT_EQ(calls, 1);
    engine::GL::setInvalidateListener(nullptr);
    engine::GL::invalidateStateCache();
    EXPECT_EQ(calls, 1);
}

TEST_F(GLStateCacheTest, StateCheckAgreesWithChangesMadeThroughTheCache)
{
    auto program = makeProgram(kVert, kFrag);
    const GLuint texture = makeTexture(1, 1, {1, 2, 3, 4});
    engine::GL::useProgram(program->getProgram());
    engine::GL::bindTexture2DN(2, texture);
    engine::GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    engine::GL::enableVertexAttribs(5);

    // Changes made through the wrappers leave nothing for the check to report.
    EXPECT_EQ(engine::GL::checkStateCache(), Calls{});
    engine::GL::enableVertexAttribs(0);
    glDeleteTextures(1, &texture);
}

TEST_F(GLStateCacheTest, StateCheckCatchesChangesBehindTheCachesBack)
{
    test::LogCapture log;
    auto a = makeProgram(kVert, kFrag);
    auto b = makeProgram(kVert, kFrag);
    const GLuint texture = makeTexture(1, 1, {1, 2, 3, 4});
    engine::GL::useProgram(a->getProgram());
    engine::GL::bindTexture2D(0);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    // Each change goes straight to GL behind the records. The check's first line must name what
    // changed, and the undo returns GL to the recorded state so every case starts clean.
    const Case cases[] = {
        {"current program", [&] { glUseProgram(b->getProgram()); }, [&] { glUseProgram(a->getProgram()); }},
        {"texture on unit 0", [&] { glBindTexture(GL_TEXTURE_2D, texture); }, [] { glBindTexture(GL_TEXTURE_2D, 0); }},
        {"blend enabled", [] { glDisable(GL_BLEND); }, [] { glEnable(GL_BLEND); }},
        {"blend source", [] { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); },
         [] { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }},
        {"depth test enabled", [] { glEnable(GL_DEPTH_TEST); }, [] { glDisable(GL_DEPTH_TEST); }},
        {"depth write", [] { glDepthMask(GL_TRUE); }, [] { glDepthMask(GL_FALSE); }},
        {"cull face enabled", [] { glEnable(GL_CULL_FACE); }, [] { glDisable(GL_CULL_FACE); }},
        {"vertex attribute array 3", [] { glEnableVertexAttribArray(3); }, [] { glDisableVertexAttribArray(3); }},
    };
    // The recorded state must match GL before any case runs, or the first case could report an
    // unrelated mismatch.
    ASSERT_TRUE(engine::GL::checkStateCache().empty());
    for (const Case& c : cases)
    {
        c.change();
        const auto lines = engine::GL::checkStateCache();
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_NE(lines.front().find(c.what), std::string::npos) << lines.front();
        c.undo();
        EXPECT_TRUE(engine::GL::checkStateCache().empty()) << c.what;
    }
    glDeleteTextures(1, &texture);
    // Every mismatch found is also logged as a warning.
    EXPECT_TRUE(log.contains("GL: state changed behind the state cache", engine::LogLevel::Warning));
}

} // namespace
