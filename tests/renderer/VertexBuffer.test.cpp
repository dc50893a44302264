/*
 * Checks VertexBuffer::create against a live GL context. Requests too large for the buffer must
 * give null, log exactly one warning naming VertexBuffer, and leave no GL error pending. A GL
 * error raised earlier by an unrelated call must be logged as an earlier call's error and must not
 * make a valid request fail.
 */
#include "engine/renderer/VertexBuffer.h"

#include "engine/core/RefPtr.h"

#include "support/GlTest.h"
#include "support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

using engine::RefPtr;
using engine::VertexBuffer;

namespace
{

using VertexBufferTest = test::GlTest;

struct Request
{
    int sizePerVertex;
    int vertexNumber;
};

TEST_F(VertexBufferTest, StorageGLRefusesGivesNullAndLeavesNoError)
{
    // In every pair, size times count is above INT_MAX.
    const Request requests[] = {{INT_MAX, INT_MAX}, {INT_MAX, 4}, {4096, INT_MAX}};
    for (const Request& r : requests)
    {
        // A fresh capture for each request, so the one-problem count covers that request alone.
        test::LogCapture capture;
        RefPtr<VertexBuffer> buffer(VertexBuffer::create(r.sizePerVertex, r.vertexNumber));
        EXPECT_EQ(buffer, nullptr) << r.vertexNumber << " vertices of " << r.sizePerVertex;
        EXPECT_EQ(capture.problems().size(), 1u) << "one line names the refusal";
        EXPECT_TRUE(capture.contains("VertexBuffer", engine::LogLevel::Warning));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "nothing is left for a later command";
    }
}

TEST_F(VertexBufferTest, ErrorLeftByAnEarlierCallIsNotTakenForARefusal)
{
    glEnable(0x7fff); // GL_INVALID_ENUM, raised by someone else
    test::LogCapture capture;
    // 16 bytes times 4 vertices is 64 bytes, the size of the byte vector written below.
    RefPtr<VertexBuffer> buffer(VertexBuffer::create(16, 4));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getVertexNumber(), 4);
    EXPECT_TRUE(capture.contains("earlier call", engine::LogLevel::Error));
    const std::vector<uint8_t> bytes(64, 7);
    EXPECT_TRUE(buffer->updateVertices(bytes.data(), 4, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
