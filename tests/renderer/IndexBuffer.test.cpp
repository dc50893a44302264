/*
 * Checks that an index buffer the GL cannot store is refused cleanly: creation returns null and
 * logs one warning. No GL error is left pending, and a small buffer created right afterwards still
 * accepts its six indices.
 */
#include "engine/renderer/IndexBuffer.h"

#include "engine/core/RefPtr.h"

#include "support/GlTest.h"
#include "support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using engine::IndexBuffer;
using engine::RefPtr;

namespace
{

using IndexBufferTest = test::GlTest;

TEST_F(IndexBufferTest, StorageGLRefusesGivesNullAndLeavesNoError)
{
    // 32-bit: 16-bit indices can't ask for more than 4 GiB, which a software GL may well grant.
    const auto type = IndexBuffer::IndexType::INDEX_TYPE_UINT_32;
    test::LogCapture capture;
    // INT_MAX 32-bit indices is about 8 GiB, too much to expect any GL to grant.
    RefPtr<IndexBuffer> buffer(IndexBuffer::create(type, INT_MAX));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(capture.problems().size(), 1u) << "one line names the refusal";
    EXPECT_TRUE(capture.contains("IndexBuffer", engine::LogLevel::Warning));
    // A leftover error would be reported by the next unrelated `glGetError` call.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "nothing is left for a later command";

    RefPtr<IndexBuffer> small(IndexBuffer::create(type, 6));
    ASSERT_NE(small, nullptr) << "a refusal does not spoil the next buffer";
    const uint32_t order[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_TRUE(small->updateIndices(order, 6, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
