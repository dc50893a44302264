#include "engine/renderer/Renderer.h"

#include "engine/core/Log.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLExtensions.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/PrimitiveCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/VertexAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h> // mallopt
#endif

namespace engine
{

namespace
{
/// Copies `count` vertices into the batch with their positions through the
/// model-view, in one pass over the data.
void copyTransformed(const Mat4& modelView, const V3F_C4B_T2F* source, V3F_C4B_T2F* target, int count)
{
    const float* m = modelView.m;
    for (int i = 0; i < count; ++i)
    {
        const Vec3& p = source[i].vertices;
        V3F_C4B_T2F& out = target[i];
        out.vertices.x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        out.vertices.y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        out.vertices.z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        out.colors = source[i].colors;
        out.texCoords = source[i].texCoords;
    }
}

#ifndef NDEBUG
/// No command number: the command kind names it alone.
constexpr int64_t kNoMaterial = -1;

/// Logs every GL error raised since the last check, naming the command drawn
/// last and the renderer step that drew it. Debug builds only: release builds
/// make no glGetError call. The number of errors GL keeps is bounded, but a
/// driver that never clears one must not hang the frame.
void checkGLErrors(const char* command, int64_t materialID, const char* where)
{
    for (int i = 0; i < 16; ++i)
    {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            return;
        if (materialID == kNoMaterial)
            logError("Renderer: GL error 0x%x after %s in %s", error, command, where);
        else
            logError("Renderer: GL error 0x%x after %s (material %lld) in %s", error, command,
                     static_cast<long long>(materialID), where);
    }
}
#define ENGINE_GL_CHECK(command, materialID, where) checkGLErrors(command, materialID, where)
#else
#define ENGINE_GL_CHECK(command, materialID, where)                                                                    \
    do                                                                                                                 \
    {                                                                                                                  \
    } while (0)
#endif

/// Freed heap the process keeps for reuse instead of handing it back.
constexpr int kKeptFreeHeap = 64 * 1024 * 1024;

/// Whether `point` lies strictly inside the convex polygon `corners` (counter-clockwise), farther than a
/// thousandth of a pixel from every edge.
bool insideConvex(const Vec2 (&corners)[4], const Vec2& point)
{
    for (int i = 0; i < 4; ++i)
    {
        const Vec2& a = corners[i];
        const Vec2& b = corners[(i + 1) % 4];
        const Vec2 edge(b.x - a.x, b.y - a.y);
        const float cross = edge.x * (point.y - a.y) - edge.y * (point.x - a.x);
        if (cross <= 1e-3f * std::sqrt(edge.x * edge.x + edge.y * edge.y))
            return false;
    }
    return true;
}

/// Whether `command` alone paints every pixel centre of a `width` x `height` viewport with an opaque
/// colour that owes nothing to what was there.
bool paintsViewportOpaquely(const TrianglesCommand& command, const Mat4& projection, int width, int height)
{
    if (width <= 0 || height <= 0 || !Texture2D::isOpaqueTextureName(command.getTextureID()))
        return false;
    // The plain sprite program: texel times vertex colour, so full alpha twice gives full alpha.
    GLProgramCache* programs = GLProgramCache::getInstance();
    const GLProgramState* state = command.getGLProgramState();
    if (!programs || !state ||
        state->getGLProgram() != programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP))
        return false;
    const BlendFunc& blend = command.getBlendType();
    if ((blend.src != GL_ONE && blend.src != GL_SRC_ALPHA) ||
        (blend.dst != GL_ONE_MINUS_SRC_ALPHA && blend.dst != GL_ZERO))
        return false;
    // One quad, as sprites make it: triangles (0, 1, 2) and (3, 2, 1) sharing the edge 1-2.
    static const unsigned short quadIndices[6] = {0, 1, 2, 3, 2, 1};
    // Without its data the command is refused when drawn, so it paints nothing.
    if (command.getVertexCount() != 4 || command.getIndexCount() != 6 || !command.getVertices() ||
        !command.getIndices() || std::memcmp(command.getIndices(), quadIndices, sizeof(quadIndices)) != 0)
        return false;
    const V3F_C4B_T2F* vertices = command.getVertices();
    Mat4 transform;
    Mat4::multiply(projection, command.getModelView(), &transform);
    Vec2 window[4];
    for (int i = 0; i < 4; ++i)
    {
        if (vertices[i].colors.a != 255)
            return false;
        Vec4 clip;
        const Vec3& p = vertices[i].vertices;
        transform.transformVector(Vec4(p.x, p.y, p.z, 1.0f), &clip);
        if (!(clip.w > 0.0f))
            return false;
        window[i] = Vec2((clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(width),
                         (clip.y / clip.w + 1.0f) * 0.5f * static_cast<float>(height));
    }
    // Around the rim: 0, 1, 3, 2. Counter-clockwise either way round once ordered.
    Vec2 rim[4] = {window[0], window[1], window[3], window[2]};
    float area = 0.0f;
    for (int i = 0; i < 4; ++i)
        area += rim[i].x * rim[(i + 1) % 4].y - rim[(i + 1) % 4].x * rim[i].y;
    if (area == 0.0f)
        return false;
    if (area < 0.0f)
        std::swap(rim[1], rim[3]);
    // Convex, so holding the four corner pixel centres means holding every pixel centre between them.
    for (int i = 0; i < 4; ++i)
    {
        const Vec2& a = rim[i];
        const Vec2& b = rim[(i + 1) % 4];
        const Vec2& c = rim[(i + 2) % 4];
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) <= 0.0f)
            return false;
    }
    const float right = static_cast<float>(width) - 0.5f;
    const float top = static_cast<float>(height) - 0.5f;
    return insideConvex(rim, Vec2(0.5f, 0.5f)) && insideConvex(rim, Vec2(right, 0.5f)) &&
           insideConvex(rim, Vec2(right, top)) && insideConvex(rim, Vec2(0.5f, top));
}

const void* indexOffset(int firstIndex)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * sizeof(GLushort));
}
} // namespace

Renderer::Renderer()
{
    m_commandGroupStack.push_back(DEFAULT_RENDER_QUEUE);
    m_renderGroups.emplace_back();
    m_visitingQueue.push_back(false);
    m_batchedCommands.reserve(64);
    m_groupCommandManager = RefPtr<GroupCommandManager>::adopt(new (std::nothrow) GroupCommandManager(this));
}

Renderer::~Renderer()
{
    m_renderGroups.clear();
    if (m_groupCommandManager)
    {
        // Group commands may outlive us and still hold the manager.
        m_groupCommandManager->detachRenderer();
    }
    if (m_glViewAssigned)
    {
        glDeleteBuffers(2, m_buffersVBO);
        glDeleteBuffers(2, m_quadbuffersVBO);
        if (m_usesVAO)
        {
            glext::deleteVertexArrays(1, &m_buffersVAO);
            glext::deleteVertexArrays(1, &m_quadVAO);
            GL::bindVAO(0);
        }
    }
}

// --- set-up -----------------------------------------------------------------

void Renderer::initGLView()
{
    if (m_glViewAssigned)
        return; // a second view keeps the buffers of the first (one context)
    for (int i = 0; i < MAX_QUADS; ++i)
    {
        const auto first = static_cast<GLushort>(i * 4);
        GLushort* quad = &m_quadIndices[i * 6];
        quad[0] = first;
        quad[1] = static_cast<GLushort>(first + 1);
        quad[2] = static_cast<GLushort>(first + 2);
        quad[3] = static_cast<GLushort>(first + 3);
        quad[4] = static_cast<GLushort>(first + 2);
        quad[5] = static_cast<GLushort>(first + 1);
    }
    setupBuffer();
    keepFreedHeap();
    m_glViewAssigned = true;
}

void Renderer::keepFreedHeap()
{
    // A software GL driver bins each frame into megabytes of fresh heap blocks
    // (about 4 MB for 5,000 sprites, 44 MB for 50,000) and frees them when the
    // frame is drawn. Handed back to the kernel at every frame's end, they come
    // back as page faults and zeroed pages in the next one: keep them.
#if defined(__GLIBC__)
    // Under a sanitizer's allocator this does nothing, which is fine.
    mallopt(M_TRIM_THRESHOLD, kKeptFreeHeap);
#endif
}

void Renderer::setupBuffer()
{
    Configuration* configuration = Configuration::getInstance();
    m_usesVAO = configuration && configuration->supportsShareableVAO();
    if (m_usesVAO)
        setupVBOAndVAO();
    else
        setupVBO();
}

void Renderer::setupVBOAndVAO()
{
    struct Pair
    {
        GLuint* vao;
        GLuint* buffers;
        const V3F_C4B_T2F* vertices;
        const GLushort* indices;
    };
    const Pair pairs[2] = {{&m_buffersVAO, m_buffersVBO, m_verts, m_indices},
                           {&m_quadVAO, m_quadbuffersVBO, m_quadVerts, m_quadIndices}};
    for (const Pair& pair : pairs)
    {
        glext::genVertexArrays(1, pair.vao);
        GL::bindVAO(*pair.vao);
        glGenBuffers(2, pair.buffers);
        glBindBuffer(GL_ARRAY_BUFFER, pair.buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, pair.vertices, GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        pointV3F_C4B_T2FAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, pair.buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, pair.indices, GL_STATIC_DRAW);
        GL::bindVAO(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void Renderer::setupVBO()
{
    glGenBuffers(2, m_buffersVBO);
    glGenBuffers(2, m_quadbuffersVBO);
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, m_verts, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadbuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, m_quadVerts, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, m_indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadbuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, m_quadIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// --- queues -----------------------------------------------------------------

void Renderer::addCommand(RenderCommand* command)
{
    addCommand(command, m_commandGroupStack.back());
}

void Renderer::addCommand(RenderCommand* command, int renderQueueID)
{
    if (!command)
    {
        logWarning("Renderer: addCommand needs a command");
        return;
    }
    if (renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= m_renderGroups.size())
    {
        logWarning("Renderer: no render queue %d; command dropped", renderQueueID);
        return;
    }
    m_renderGroups[static_cast<size_t>(renderQueueID)].push_back(command);
}

void Renderer::pushGroup(int renderQueueID)
{
    if (renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= m_renderGroups.size())
    {
        // Keep push and pop paired: the caller still pops once.
        logWarning("Renderer: pushGroup with unknown render queue %d; using the current one", renderQueueID);
        renderQueueID = m_commandGroupStack.back();
    }
    m_commandGroupStack.push_back(renderQueueID);
}

void Renderer::popGroup()
{
    if (m_commandGroupStack.size() > 1)
        m_commandGroupStack.pop_back();
    else
        logWarning("Renderer: popGroup without a matching pushGroup ignored");
}

int Renderer::createRenderQueue()
{
    m_renderGroups.emplace_back();
    m_visitingQueue.push_back(false);
    return static_cast<int>(m_renderGroups.size()) - 1;
}

size_t Renderer::getQueuedCommandCount(int renderQueueID) const
{
    if (renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= m_renderGroups.size())
        return 0;
    return m_renderGroups[static_cast<size_t>(renderQueueID)].size();
}

// --- rendering --------------------------------------------------------------

void Renderer::render()
{
    render(RenderContext::current());
}

void Renderer::render(const RenderContext& context)
{
    if (m_glViewAssigned && m_drawing)
    {
        // Command bodies that take no context (custom commands) find this one current.
        RenderContext::Scope scope(context);
        const RenderContext* outer = std::exchange(m_context, &context);
        for (RenderQueue& queue : m_renderGroups)
            queue.sort();
        // Errors left by GL calls made outside the render commands are not the first command's.
        ENGINE_GL_CHECK("GL calls made outside the render commands", kNoMaterial, "Renderer::render");
        visitRenderQueue(DEFAULT_RENDER_QUEUE);
        m_context = outer;
    }
    clean();
}

void Renderer::applySubQueueState(RenderQueue::QUEUE_GROUP group)
{
    RenderState::StateBlock* defaultState = RenderState::StateBlock::_defaultState.get();
    bool depthTest = true;
    bool depthWrite = true;
    bool blend = true;
    if (group == RenderQueue::OPAQUE_3D)
    {
        blend = false;
    }
    else if (group == RenderQueue::TRANSPARENT_3D)
    {
        depthWrite = false;
    }
    else if (!m_isDepthTestFor2D)
    {
        depthTest = false;
        depthWrite = false;
    }

    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    if (blend)
    {
        glEnable(GL_BLEND);
        // When the state cache last set (GL_ONE, GL_ZERO) it turned blending
        // off instead of setting that function, so GL may still hold an old
        // one; give GL the cached function so that blending stays off in
        // effect and the cache stays right.
        GLenum src = GL_ONE;
        GLenum dst = GL_ZERO;
        if (GL::getBlendFunc(&src, &dst) && src == GL_ONE && dst == GL_ZERO)
        {
            glBlendFunc(src, dst);
            if (defaultState)
                defaultState->setBlendFunc(src, dst);
        }
    }
    else
    {
        glDisable(GL_BLEND);
    }
    if (defaultState)
    {
        defaultState->setDepthTest(depthTest);
        defaultState->setDepthWrite(depthWrite);
        defaultState->setBlend(blend);
    }
}

void Renderer::visitRenderQueue(size_t index)
{
    // By index throughout: a command body that builds a group command grows
    // the queue array under any reference held here.
    m_visitingQueue[index] = true;
    m_renderGroups[index].saveRenderState();

    static const RenderQueue::QUEUE_GROUP order[] = {RenderQueue::GLOBALZ_NEG, RenderQueue::OPAQUE_3D,
                                                     RenderQueue::TRANSPARENT_3D, RenderQueue::GLOBALZ_ZERO,
                                                     RenderQueue::GLOBALZ_POS};
    for (RenderQueue::QUEUE_GROUP group : order)
    {
        if (m_renderGroups[index].getSubQueueSize(group) == 0)
            continue;
        applySubQueueState(group);
        for (size_t i = 0; i < m_renderGroups[index].getSubQueueSize(group); ++i)
            processRenderCommand(m_renderGroups[index].getSubQueue(group)[i]);
        flush();
    }

    m_renderGroups[index].restoreRenderState();
    m_visitingQueue[index] = false;
}

void Renderer::processRenderCommand(RenderCommand* command)
{
    switch (command->getType())
    {
    case RenderCommand::Type::QUAD_COMMAND:
        processQuadCommand(static_cast<QuadCommand*>(command));
        break;
    case RenderCommand::Type::TRIANGLES_COMMAND:
        processTrianglesCommand(static_cast<TrianglesCommand*>(command));
        break;
    case RenderCommand::Type::CUSTOM_COMMAND:
        flush();
        static_cast<CustomCommand*>(command)->execute();
        ENGINE_GL_CHECK("CustomCommand", kNoMaterial, "Renderer::processRenderCommand");
        break;
    case RenderCommand::Type::GROUP_COMMAND:
    {
        flush();
        const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
        if (id < 0 || static_cast<size_t>(id) >= m_renderGroups.size())
            break; // built without a renderer: nothing was filed for it
        if (m_visitingQueue[static_cast<size_t>(id)])
        {
            logWarning("Renderer: group command for render queue %d inside that queue skipped", id);
            break;
        }
        visitRenderQueue(static_cast<size_t>(id));
        break;
    }
    case RenderCommand::Type::BATCH_COMMAND:
        flush();
        static_cast<BatchCommand*>(command)->execute(*m_context);
        ENGINE_GL_CHECK("BatchCommand", kNoMaterial, "Renderer::processRenderCommand");
        // It changed program, texture and blend behind the batches' backs.
        m_lastMaterialID = 0;
        break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
        flush();
        static_cast<PrimitiveCommand*>(command)->execute(*m_context);
        ENGINE_GL_CHECK("PrimitiveCommand", kNoMaterial, "Renderer::processRenderCommand");
        m_lastMaterialID = 0;
        break;
    case RenderCommand::Type::MESH_COMMAND:
        processMeshCommand(static_cast<MeshCommand*>(command));
        break;
    default:
        // Unset commands draw nothing.
        break;
    }
}

void Renderer::processMeshCommand(MeshCommand* command)
{
    flush2D();
    if (!command->isSkipBatching() && m_lastBatchedMeshCommand &&
        m_lastBatchedMeshCommand->getMaterialID() == command->getMaterialID())
    {
        command->batchDraw(*m_context);
        ENGINE_GL_CHECK("MeshCommand", command->getMaterialID(), "Renderer::processMeshCommand");
        return;
    }
    endMeshBatch();
    if (command->isSkipBatching())
    {
        command->execute(*m_context);
    }
    else
    {
        command->preBatchDraw();
        command->batchDraw(*m_context);
        m_lastBatchedMeshCommand = command;
    }
    ENGINE_GL_CHECK("MeshCommand", command->getMaterialID(), "Renderer::processMeshCommand");
    // Program, texture and blend changed behind the 2D batches' backs.
    m_lastMaterialID = 0;
}

void Renderer::endMeshBatch()
{
    if (!m_lastBatchedMeshCommand)
        return;
    m_lastBatchedMeshCommand->postBatchDraw();
    m_lastBatchedMeshCommand = nullptr;
}

void Renderer::processQuadCommand(QuadCommand* command)
{
    if (m_lastBatchedMeshCommand)
        endMeshBatch();
    if (m_filledIndex > 0)
    {
        drawBatchedTriangles();
        m_lastMaterialID = 0;
    }

    const ssize_t total = command->getQuadCount();
    if (total <= 0)
        return;
    if (!command->getQuads())
    {
        logWarning("Renderer: quad command with %zd quads and no quad data skipped", total);
        return;
    }

    if (command->isSkipBatching() || (m_numberQuads + total) * 4 > VBO_SIZE)
        drawBatchedQuads();

    // Larger than one upload: the command goes in parts, each drawn when the array is full.
    ssize_t done = 0;
    while (done < total)
    {
        if (m_numberQuads >= MAX_QUADS)
            drawBatchedQuads();
        const int part = static_cast<int>(std::min<ssize_t>(total - done, MAX_QUADS - m_numberQuads));
        m_batchQuadCommands.push_back({command, part});
        fillQuads(command, static_cast<int>(done), part);
        done += part;
    }

    if (command->isSkipBatching())
        drawBatchedQuads();
}

void Renderer::processTrianglesCommand(TrianglesCommand* command)
{
    if (m_lastBatchedMeshCommand)
        endMeshBatch();
    if (m_numberQuads > 0)
    {
        drawBatchedQuads();
        m_lastMaterialID = 0;
    }

    const ssize_t vertexCount = command->getVertexCount();
    const ssize_t indexCount = command->getIndexCount();
    if (vertexCount <= 0 || indexCount <= 0)
        return;
    if (vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE || !command->getVertices() || !command->getIndices())
    {
        logWarning(
            "Renderer: triangles command with %zd vertices and %zd indices refused (at most %d and %d, with data)",
            vertexCount, indexCount, VBO_SIZE, INDEX_VBO_SIZE);
        return;
    }

    if (command->isSkipBatching() || m_filledVertex + vertexCount > VBO_SIZE ||
        m_filledIndex + indexCount > INDEX_VBO_SIZE)
        drawBatchedTriangles();

    m_batchedCommands.push_back(command);
    fillVerticesAndIndices(command);

    if (command->isSkipBatching())
        drawBatchedTriangles();
}

void Renderer::fillQuads(const QuadCommand* command, int firstQuad, int quadCount)
{
    const auto* source = reinterpret_cast<const V3F_C4B_T2F*>(command->getQuads() + firstQuad);
    copyTransformed(command->getModelView(), source, m_quadVerts + m_numberQuads * 4, quadCount * 4);
    m_numberQuads += quadCount;
}

void Renderer::fillVerticesAndIndices(const TrianglesCommand* command)
{
    const auto vertexCount = static_cast<int>(command->getVertexCount());
    const auto indexCount = static_cast<int>(command->getIndexCount());
    copyTransformed(command->getModelView(), command->getVertices(), m_verts + m_filledVertex, vertexCount);

    // m_indices mirrors the index buffer: note whether this batch differs from it.
    const unsigned short* indices = command->getIndices();
    const auto base = static_cast<GLushort>(m_filledVertex);
    GLushort* out = m_indices + m_filledIndex;
    bool changed = false;
    for (int i = 0; i < indexCount; ++i)
    {
        const auto index = static_cast<GLushort>(base + indices[i]);
        changed |= out[i] != index;
        out[i] = index;
    }
    if (changed)
        m_indicesChanged = true;

    m_filledVertex += vertexCount;
    m_filledIndex += indexCount;
}

void Renderer::drawIndexed(int start, int count)
{
    ENGINE_GL_TRACE("glDrawElements(GL_TRIANGLES, %d, first %d)", count, start);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indexOffset(start));
    addDrawnBatches(1);
    addDrawnVertices(count);
}

void Renderer::bindBatchBuffers(GLuint vao, const GLuint* buffers, const V3F_C4B_T2F* vertices, int vertexCount)
{
    // New storage for every batch (orphaning): a write into storage that a
    // queued draw still reads would make the driver wait for that draw.
    const auto bytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F) * static_cast<size_t>(vertexCount));
    if (m_usesVAO)
        GL::bindVAO(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_DYNAMIC_DRAW);
    if (!m_usesVAO)
    {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        pointV3F_C4B_T2FAttributes();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
}

void Renderer::unbindBatchBuffers()
{
    if (m_usesVAO)
    {
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    else
    {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void Renderer::drawBatchedQuads()
{
    if (m_numberQuads < 1 || m_batchQuadCommands.empty())
        return;

    bindBatchBuffers(m_quadVAO, m_quadbuffersVBO, m_quadVerts, m_numberQuads * 4);

    int start = 0;
    int count = 0;
    for (const QuadBatch& batch : m_batchQuadCommands)
    {
        const uint32_t materialID = batch.command->getMaterialID();
        if (materialID == MATERIAL_ID_DO_NOT_BATCH || materialID != m_lastMaterialID)
        {
            if (count > 0)
            {
                drawIndexed(start, count);
                ENGINE_GL_CHECK("QuadCommand", m_lastMaterialID, "Renderer::drawBatchedQuads");
                start += count;
                count = 0;
            }
            m_lastMaterialID = materialID;
            batch.command->useMaterial(*m_context);
        }
        count += batch.quadCount * 6;
    }
    if (count > 0)
    {
        drawIndexed(start, count);
        ENGINE_GL_CHECK("QuadCommand", m_lastMaterialID, "Renderer::drawBatchedQuads");
    }

    unbindBatchBuffers();
    m_batchQuadCommands.clear();
    m_numberQuads = 0;
}

void Renderer::drawBatchedTriangles()
{
    if (m_filledVertex < 1 || m_filledIndex < 1 || m_batchedCommands.empty())
        return;

    bindBatchBuffers(m_buffersVAO, m_buffersVBO, m_verts, m_filledVertex);
    // Batches of sprites repeat the same quad pattern frame after frame: the
    // indices go up only when they differ from the ones the buffer holds.
    if (m_indicesChanged)
    {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, m_indices, GL_DYNAMIC_DRAW);
        m_indicesChanged = false;
    }

    int start = 0;
    int count = 0;
    for (const TrianglesCommand* command : m_batchedCommands)
    {
        const uint32_t materialID = command->getMaterialID();
        if (materialID == MATERIAL_ID_DO_NOT_BATCH || materialID != m_lastMaterialID)
        {
            if (count > 0)
            {
                drawIndexed(start, count);
                ENGINE_GL_CHECK("TrianglesCommand", m_lastMaterialID, "Renderer::drawBatchedTriangles");
                start += count;
                count = 0;
            }
            command->useMaterial(*m_context);
            m_lastMaterialID = materialID;
        }
        count += static_cast<int>(command->getIndexCount());
    }
    if (count > 0)
    {
        drawIndexed(start, count);
        ENGINE_GL_CHECK("TrianglesCommand", m_lastMaterialID, "Renderer::drawBatchedTriangles");
    }

    unbindBatchBuffers();
    m_batchedCommands.clear();
    m_filledVertex = 0;
    m_filledIndex = 0;
}

void Renderer::flush2D()
{
    if (m_numberQuads >= 1)
    {
        drawBatchedQuads();
        m_lastMaterialID = 0;
    }
    if (m_filledIndex >= 1)
    {
        drawBatchedTriangles();
        m_lastMaterialID = 0;
    }
}

void Renderer::flush()
{
    flush2D();
    endMeshBatch();
}

void Renderer::addCulledDraw(float globalZOrder, uint32_t flags)
{
    // Its command would have gone after the first one of the unsorted sub-queue only when that one was
    // already queued and it belonged there or later (a group's queue is drawn where its group command
    // stands, after that first one too).
    const RenderQueue& queue = m_renderGroups[DEFAULT_RENDER_QUEUE];
    if ((flags & RenderCommand::FLAGS_RENDER_AS_3D) || globalZOrder < 0.0f ||
        queue.getSubQueueSize(RenderQueue::GLOBALZ_ZERO) == 0)
        m_culledBeforeFirst = true;
}

bool Renderer::coversViewportFirst(const RenderContext& context) const
{
    if (!m_glViewAssigned || !m_drawing || m_isDepthTestFor2D || m_culledBeforeFirst)
        return false;
    // Only the sub-queue drawn in submission order: the sorted ones may put equal orders either way.
    const RenderQueue& queue = m_renderGroups[DEFAULT_RENDER_QUEUE];
    if (queue.getSubQueueSize(RenderQueue::GLOBALZ_NEG) != 0 || queue.getSubQueueSize(RenderQueue::OPAQUE_3D) != 0 ||
        queue.getSubQueueSize(RenderQueue::TRANSPARENT_3D) != 0 ||
        queue.getSubQueueSize(RenderQueue::GLOBALZ_ZERO) == 0)
        return false;
    const RenderCommand* first = queue.getSubQueue(RenderQueue::GLOBALZ_ZERO).front();
    if (first->getType() != RenderCommand::Type::TRIANGLES_COMMAND || first->is3D())
        return false;
    if (glIsEnabled(GL_SCISSOR_TEST) || glIsEnabled(GL_STENCIL_TEST) || glIsEnabled(GL_CULL_FACE))
        return false;
    GLboolean colorMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    if (!colorMask[0] || !colorMask[1] || !colorMask[2] || !colorMask[3])
        return false;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return paintsViewportOpaquely(*static_cast<const TrianglesCommand*>(first), context.projection, viewport[2],
                                  viewport[3]);
}

void Renderer::clean()
{
    m_culledBeforeFirst = false;
    for (RenderQueue& queue : m_renderGroups)
        queue.clear();
    m_batchedCommands.clear();
    m_batchQuadCommands.clear();
    m_filledVertex = 0;
    m_filledIndex = 0;
    m_numberQuads = 0;
    m_lastMaterialID = 0;
    m_lastBatchedMeshCommand = nullptr;
}

void Renderer::clear()
{
    if (!m_drawing)
        return;
    glDepthMask(GL_TRUE);
    glClearColor(m_clearColor.r, m_clearColor.g, m_clearColor.b, m_clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    if (RenderState::StateBlock* defaultState = RenderState::StateBlock::_defaultState.get())
        defaultState->setDepthWrite(false);
}

void Renderer::setDepthTest(bool enable)
{
    RenderState::StateBlock* defaultState = RenderState::StateBlock::_defaultState.get();
    if (enable)
    {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (defaultState)
        {
            defaultState->setDepthTest(true);
            defaultState->setDepthFunction(GL_LEQUAL);
        }
    }
    else
    {
        glDisable(GL_DEPTH_TEST);
        if (defaultState)
            defaultState->setDepthTest(false);
    }
    m_isDepthTestFor2D = enable;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size)
{
    const RenderContext& context = RenderContext::current();
    if (!context.isDefaultCamera)
        return true;

    Rect visible = context.visibleRect;
    const float hx = size.width / 2;
    const float hy = size.height / 2;
    Vec3 centre;
    transform.transformVector(hx, hy, 0.0f, 1.0f, &centre);
    const Vec2 projected = context.projectToWindow(centre);

    const float* m = transform.m;
    const float w = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    const float h = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));
    visible.origin.x -= w;
    visible.origin.y -= h;
    visible.size.width += w * 2;
    visible.size.height += h * 2;
    return visible.containsPoint(projected);
}

} // namespace engine
