/*
 * Points GL's position, colour and texture-coordinate attributes at interleaved vertices of two
 * layouts, using one template over the vertex struct.
 */
#include "engine/renderer/VertexAttributes.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/VertexFormats.h"

#include <GLES2/gl2.h>

#include <cstddef>

namespace engine
{

namespace
{

// Byte offsets go in glVertexAttribPointer's pointer argument, which is read as an offset into the
// bound array buffer.
const void* offset(size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

template <typename Vertex> void pointAttributes(GLint positionSize)
{
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, positionSize, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          offset(offsetof(Vertex, vertices)));
    // Colour bytes are normalised, so 255 reads as 1.0 in the shader.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          offset(offsetof(Vertex, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          offset(offsetof(Vertex, texCoords)));
}

} // namespace

void pointV3F_C4B_T2FAttributes()
{
    pointAttributes<V3F_C4B_T2F>(3);
}

void pointV2F_C4B_T2FAttributes()
{
    pointAttributes<V2F_C4B_T2F>(2);
}

} // namespace engine
