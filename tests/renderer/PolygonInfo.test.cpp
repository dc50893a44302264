/*
 * Checks that PolygonInfo's setQuad points at the caller's four vertices without owning them,
 * while a copy becomes an owner with its own vertex and index arrays. quadAt builds a quad one
 * unit high whose corners lie at x and x + 1.
 */
#include "engine/renderer/PolygonInfo.h"

#include "engine/renderer/VertexFormats.h"

#include <gtest/gtest.h>

namespace
{

using engine::PolygonInfo;

engine::V3F_C4B_T2F_Quad quadAt(float x)
{
    engine::V3F_C4B_T2F_Quad quad;
    quad.tl.vertices = engine::Vec3(x, 1, 0);
    quad.bl.vertices = engine::Vec3(x, 0, 0);
    quad.tr.vertices = engine::Vec3(x + 1, 1, 0);
    quad.br.vertices = engine::Vec3(x + 1, 0, 0);
    return quad;
}

TEST(PolygonInfo, QuadIsBorrowedAndACopyOwnsItsArrays)
{
    engine::V3F_C4B_T2F_Quad quad = quadAt(5);
    PolygonInfo info;
    info.setQuad(&quad);
    EXPECT_FALSE(info.isVertsOwner);
    // The vertex pointer is the quad's own address, read as the first of its four vertices.
    EXPECT_EQ(info.triangles.verts, reinterpret_cast<engine::V3F_C4B_T2F*>(&quad));
    EXPECT_EQ(info.getVertCount(), 4);

    PolygonInfo copy(info);
    ASSERT_TRUE(copy.isVertsOwner);
    EXPECT_NE(copy.triangles.verts, info.triangles.verts);
    quad.tl.vertices.x = 99; // the original follows its quad, the copy does not
    EXPECT_FLOAT_EQ(info.triangles.verts[0].vertices.x, 99);
    EXPECT_FLOAT_EQ(copy.triangles.verts[0].vertices.x, 5);
    // Six indices make two triangles over the corners in tl, bl, tr, br order: 0-1-2 and 3-2-1.
    const unsigned short expected[6] = {0, 1, 2, 3, 2, 1};
    ASSERT_EQ(copy.triangles.indexCount, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(copy.triangles.indices[i], expected[i]);

    // Copies of copies and self-assignment keep the data; a quad set again is borrowed again.
    PolygonInfo second;
    second = copy;
    const PolygonInfo& itself = second;
    second = itself;
    // Index 3 is br, at x + 1 = 6 for the quad copied from quadAt(5), so the data survived both
    // the copy assignment and the self-assignment.
    EXPECT_FLOAT_EQ(second.triangles.verts[3].vertices.x, 6);
    second.setQuad(&quad);
    EXPECT_FALSE(second.isVertsOwner);
    EXPECT_FLOAT_EQ(second.triangles.verts[0].vertices.x, 99);
}

} // namespace
