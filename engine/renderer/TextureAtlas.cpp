/*
 * Keeps an atlas's quads and the indices that draw them in two malloc'd arrays sized to the
 * capacity, and mirrors both into one vertex buffer and one index buffer. initWithTexture
 * allocates the arrays, writes every index with setupIndices and creates the GL buffers, inside a
 * vertex-array object when the configuration supports shareable ones. Edits change only the CPU
 * arrays and set m_dirty. The next drawNumberOfQuads calls uploadQuads to send the quads in use,
 * then issues one glDrawElements. resizeCapacity reallocates both arrays and reruns setupIndices
 * and mapBuffers, so the GL buffers are sized to the current capacity again.
 */
#include "engine/renderer/TextureAtlas.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLExtensions.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/VertexAttributes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace engine
{

namespace
{

// Each quad takes six 16-bit indices (two triangles), so kIndexBytes is 12 and quad i's indices
// start at byte 12 * i.
constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr size_t kIndexBytes = 6 * sizeof(uint16_t);

// Byte size of `quads` records of `each` bytes, in the type GL takes; callers pass counts already
// limited to MAX_CAPACITY.
GLsizeiptr bytes(ssize_t quads, size_t each)
{
    return static_cast<GLsizeiptr>(static_cast<size_t>(quads) * each);
}

} // namespace

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    // With nothrow new a failed allocation gives null, and initWithTexture then runs only on a
    // real atlas.
    auto* atlas = new (std::nothrow) TextureAtlas();
    return finishCreate(atlas, atlas && atlas->initWithTexture(texture, capacity));
}

TextureAtlas::~TextureAtlas()
{
    releaseArrays();
    // Both buffer names are generated in one call, so either being set means the pair exists.
    if (m_buffersVBO[0] || m_buffersVBO[1])
        glDeleteBuffers(2, m_buffersVBO);
    if (m_usesVAO && m_vao)
    {
        glext::deleteVertexArrays(1, &m_vao);
        GL::bindVAO(0);
    }
}

std::string TextureAtlas::getDescription() const
{
    return StringUtils::format("<TextureAtlas | totalQuads = %d>", static_cast<int>(m_totalQuads));
}

void TextureAtlas::releaseArrays()
{
    std::free(m_quads);
    std::free(m_indices);
    m_quads = nullptr;
    m_indices = nullptr;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    // Checked before any state changes, so a refused capacity leaves the atlas as it was.
    if (capacity < 0 || capacity > MAX_CAPACITY)
    {
        logError("TextureAtlas: capacity %zd refused (0 to %zd quads)", capacity, MAX_CAPACITY);
        return false;
    }
    m_totalQuads = 0;
    m_capacity = capacity;
    setTexture(texture);

    releaseArrays();
    // calloc zeroes both arrays, so slots not yet written hold all-zero quads.
    m_quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(static_cast<size_t>(capacity), kQuadBytes));
    m_indices = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(capacity), kIndexBytes));
    // For capacity 0 calloc may return null without failing, hence the capacity test; on a real
    // failure the atlas drops its arrays and texture and reports capacity 0.
    if ((!m_quads || !m_indices) && capacity > 0)
    {
        releaseArrays();
        setTexture(nullptr);
        m_capacity = 0;
        return false;
    }

    setupIndices();
    Configuration* configuration = Configuration::getInstance();
    // Decided once here: the choice fixes which GL objects exist, and mapBuffers and
    // drawNumberOfQuads branch on it later.
    m_usesVAO = configuration && configuration->supportsShareableVAO();
    if (m_usesVAO)
        setupVBOandVAO();
    else
        mapBuffers();
    m_dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    m_texture.reset(texture);
}

// Callers may write any slot through the pointer, so the atlas is treated as changed.
V3F_C4B_T2F_Quad* TextureAtlas::getQuads()
{
    m_dirty = true;
    return m_quads;
}

void TextureAtlas::setupIndices()
{
    // Writes every slot up to the capacity, not just the quads in use. Quad 2, for example, gets
    // base 8 and the indices 8, 9, 10, 11, 10, 9: triangles (8, 9, 10) and (11, 10, 9). With the
    // capacity at most MAX_CAPACITY the largest index is 65535, which fits uint16_t.
    for (ssize_t i = 0; i < m_capacity; ++i)
    {
        const auto base = static_cast<uint16_t>(i * 4);
        uint16_t* out = m_indices + i * 6;
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = static_cast<uint16_t>(base + 3);
        out[4] = static_cast<uint16_t>(base + 2);
        out[5] = static_cast<uint16_t>(base + 1);
    }
}

void TextureAtlas::setupVBOandVAO()
{
    // Existing names are reused, so a later call only re-specifies the storage for the new
    // capacity.
    if (!m_vao)
        glext::genVertexArrays(1, &m_vao);
    GL::bindVAO(m_vao);
    if (!m_buffersVBO[0])
        glGenBuffers(2, m_buffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    // Storage for the whole capacity is allocated; later uploads fill only the quads in use.
    glBufferData(GL_ARRAY_BUFFER, bytes(m_capacity, kQuadBytes), m_quads, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    // Recorded in the bound vertex array together with the enabled attributes, so a draw only
    // needs to bind the array.
    pointV3F_C4B_T2FAttributes();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes(m_capacity, kIndexBytes), m_indices, GL_STATIC_DRAW);

    // The vertex array keeps the index buffer binding: unbind it first.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Sends both arrays, at full capacity size, to GL and creates the buffers on first use; called
// whenever the arrays were reallocated.
void TextureAtlas::mapBuffers()
{
    if (m_usesVAO)
    {
        // The vertex array records the buffers: refill them through it.
        setupVBOandVAO();
        return;
    }
    if (!m_buffersVBO[0])
        glGenBuffers(2, m_buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, bytes(m_capacity, kQuadBytes), m_quads, GL_DYNAMIC_DRAW);
    // Both buffers are left unbound; drawNumberOfQuads binds them again for each draw.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes(m_capacity, kIndexBytes), m_indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index)
{
    // Any slot below the capacity can be written, even past the quads in use, and the count grows
    // to cover it: 3 quads and index 7 give 8, with slots 3 to 6 keeping their old contents.
    if (index < 0 || index >= m_capacity)
    {
        logError("TextureAtlas: update of quad %zd refused (capacity %zd)", index, m_capacity);
        return;
    }
    if (index + 1 > m_totalQuads)
        m_totalQuads = index + 1;
    m_quads[index] = quad;
    m_dirty = true;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index)
{
    // Needs a free slot: when m_totalQuads equals the capacity the insert is refused even at the
    // end. An index equal to m_totalQuads appends.
    if (index < 0 || index > m_totalQuads || m_totalQuads >= m_capacity)
    {
        logError("TextureAtlas: insert at %zd refused (%zd quads, capacity %zd)", index, m_totalQuads, m_capacity);
        return;
    }
    // With 5 quads and index 2, quads 2 to 4 move to slots 3 to 5 (memmove, as the ranges
    // overlap), then slot 2 takes the new quad.
    const ssize_t moving = m_totalQuads - index;
    if (moving > 0)
        std::memmove(static_cast<void*>(m_quads + index + 1), m_quads + index,
                     static_cast<size_t>(moving) * kQuadBytes);
    ++m_totalQuads;
    m_quads[index] = quad;
    m_dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index)
{
    if (index < 0 || index >= m_totalQuads)
    {
        logError("TextureAtlas: removal of quad %zd refused (%zd quads)", index, m_totalQuads);
        return;
    }
    // With 5 quads and index 1, quads 2 to 4 move down to 1 to 3; removing the last quad moves
    // nothing. The freed slot keeps its old bytes.
    const ssize_t moving = m_totalQuads - index - 1;
    if (moving > 0)
        std::memmove(static_cast<void*>(m_quads + index), m_quads + index + 1,
                     static_cast<size_t>(moving) * kQuadBytes);
    --m_totalQuads;
    m_dirty = true;
}

void TextureAtlas::increaseTotalQuadsWith(ssize_t amount)
{
    // Only the count changes and the atlas is not marked dirty; quads written through getQuads
    // were already marked by that call.
    if (amount < 0 || m_totalQuads + amount > m_capacity)
    {
        logError("TextureAtlas: %zd more quads refused (%zd quads, capacity %zd)", amount, m_totalQuads, m_capacity);
        return;
    }
    m_totalQuads += amount;
}

bool TextureAtlas::resizeCapacity(ssize_t capacity)
{
    // The same capacity reallocates and uploads nothing.
    if (capacity == m_capacity)
        return true;
    if (capacity < 0 || capacity > MAX_CAPACITY)
    {
        logError("TextureAtlas: capacity %zd refused (0 to %zd quads); it stays %zd", capacity, MAX_CAPACITY,
                 m_capacity);
        return false;
    }
    const ssize_t oldCapacity = m_capacity;
    // Shrinking below the quad count drops the quads past the new end.
    m_totalQuads = std::min(m_totalQuads, capacity);
    m_capacity = capacity;
    if (capacity == 0)
    {
        // realloc to 0 bytes may free and return null: do it plainly.
        releaseArrays();
        // With no arrays left, both buffers are re-specified at zero bytes.
        mapBuffers();
        m_dirty = true;
        return true;
    }

    // Each result is kept as soon as it is non-null, because realloc has then already freed the
    // old block; a null result leaves the old block in place, so releaseArrays below frees
    // whatever is current.
    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(m_quads, static_cast<size_t>(capacity) * kQuadBytes));
    if (quads)
        m_quads = quads;
    auto* indices = static_cast<uint16_t*>(std::realloc(m_indices, static_cast<size_t>(capacity) * kIndexBytes));
    if (indices)
        m_indices = indices;
    if (!quads || !indices)
    {
        logError("TextureAtlas: out of memory growing to %zd quads", capacity);
        releaseArrays();
        m_capacity = 0;
        m_totalQuads = 0;
        return false;
    }
    if (capacity > oldCapacity)
    {
        // New slots are cleared to default quads. The index tail is zeroed, then setupIndices
        // rewrites every index for the new capacity.
        std::fill(m_quads + oldCapacity, m_quads + capacity, V3F_C4B_T2F_Quad());
        std::memset(m_indices + oldCapacity * 6, 0, static_cast<size_t>(capacity - oldCapacity) * kIndexBytes);
    }

    setupIndices();
    // The buffers are re-specified at the new size, so the GL copies match the arrays again.
    mapBuffers();
    m_dirty = true;
    return true;
}

void TextureAtlas::drawQuads()
{
    drawNumberOfQuads(m_totalQuads, 0);
}

void TextureAtlas::uploadQuads()
{
    // Only quads 0 to m_totalQuads - 1 are sent.
    const GLsizeiptr used = bytes(m_totalQuads, kQuadBytes);
    if (m_usesVAO)
    {
        // New storage first, so the driver need not wait for last frame's draw.
        glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
        glBufferData(GL_ARRAY_BUFFER, bytes(m_capacity, kQuadBytes), nullptr, GL_DYNAMIC_DRAW);
        // Mapping is skipped when nothing is in use; when mapping yields null, glBufferSubData
        // writes the same bytes instead.
        void* target = used > 0 ? glext::mapBuffer(GL_ARRAY_BUFFER) : nullptr;
        if (target)
        {
            std::memcpy(target, m_quads, static_cast<size_t>(used));
            glext::unmapBuffer(GL_ARRAY_BUFFER);
        }
        else if (used > 0)
        {
            glBufferSubData(GL_ARRAY_BUFFER, 0, used, m_quads);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    else if (used > 0)
    {
        // Writes into whatever buffer is bound to GL_ARRAY_BUFFER, which drawNumberOfQuads binds
        // before calling this.
        glBufferSubData(GL_ARRAY_BUFFER, 0, used, m_quads);
    }
    m_dirty = false;
}

void TextureAtlas::drawNumberOfQuads(ssize_t count, ssize_t start)
{
    // Zero quads is not an error: nothing is bound or drawn.
    if (count == 0)
        return;
    // Checked against the capacity, not the quad count, so any slot that exists can be drawn.
    if (count < 0 || start < 0 || start + count > m_capacity)
    {
        logError("TextureAtlas: drawing %zd quads from %zd refused (capacity %zd)", count, start, m_capacity);
        return;
    }

    GL::bindTexture2D(m_texture ? m_texture->getName() : 0);
    const auto indexCount = static_cast<GLsizei>(count * 6);
    // Byte offset into the bound index buffer: start 3 gives 36 bytes, which is index 18, the
    // first index of quad 3.
    const void* firstIndex = reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * kIndexBytes);
    if (m_usesVAO)
    {
        // The upload comes before the draw, so the draw reads the current quads.
        if (m_dirty)
            uploadQuads();
        GL::bindVAO(m_vao);
        ENGINE_GL_TRACE("glDrawElements(GL_TRIANGLES, %d, first %d)", indexCount, static_cast<int>(start * 6));
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        GL::bindVAO(0);
    }
    else
    {
        glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
        if (m_dirty)
            uploadQuads();
        // Without a vertex array, the attributes and both buffers are set up for every draw and
        // unbound after it.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        pointV3F_C4B_T2FAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
        ENGINE_GL_TRACE("glDrawElements(GL_TRIANGLES, %d, first %d)", indexCount, static_cast<int>(start * 6));
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    // Counts one batch and count * 6 vertices, the number of indices drawn.
    if (Renderer* renderer = RenderContext::current().renderer)
    {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count * 6);
    }
}

} // namespace engine
