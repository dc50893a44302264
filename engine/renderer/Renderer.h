#pragma once

#include "engine/core/Color4F.h"
#include "engine/core/Mat4.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Size.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/VertexFormats.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace engine
{

class MeshCommand;
class QuadCommand;
struct RenderContext;
class RenderCommand;
class TrianglesCommand;

/// Turns the render commands nodes submit during the visit into GL draws.
///
/// How batching works. Commands are filed into render queues (queue 0, plus
/// one per group command) and, within a queue, into five sub-queues drawn in
/// this order: negative global order (sorted ascending), opaque 3D,
/// transparent 3D (sorted far to near), global order 0 (submission order),
/// positive global order (sorted ascending). Walking a sub-queue:
/// - quads are copied, already transformed by their model-view, into one
///   client array, and triangles into another; nothing is drawn yet;
/// - a draw call is issued for the pending quads (or triangles) when a
///   command of the other kind arrives, when the array would overflow
///   (16384 quads; 65536 vertices or 98304 indices), when a custom, batch or
///   group, primitive or mesh command arrives, when a command skips
///   batching, and at the end of each sub-queue;
/// - within one such upload, consecutive commands with the same non-zero
///   material id share one glDrawElements; a change of id, or id 0, starts
///   a new draw call (and binds the new material).
/// Mesh commands draw from buffers of their own. A run of consecutive mesh
/// commands with one material id shares the buffer set-up of the first
/// (its preBatchDraw) and ends with its postBatchDraw, when any other
/// command arrives or the sub-queue ends; each mesh still issues its own
/// draw call.
/// So submission order is always preserved; only the number of draw calls
/// depends on materials. A single quad command larger than the array is
/// drawn in several uploads; a triangles command that cannot fit is refused
/// with a log line.
///
/// Quad indices are written once (initGLView); per draw the vertices go up
/// with glBufferData into fresh storage (orphaning the old), and triangle
/// indices only when they differ from what the buffer holds. Without
/// vertex-array objects the attribute pointers are set at each upload.
///
/// The render context. Everything the renderer and its commands need of the
/// frame (projection, time, visiting camera, visible rect) and of their owner
/// (the renderer for statistics and group ids, the texture cache, the content
/// scale) comes from a `RenderContext` handed down by whoever drives the
/// frame; nothing in this library asks the scene. `render(context)` passes it
/// to each command's material and makes it current for command bodies that
/// take none (custom commands, `GLProgram::setUniformsForBuiltins()`). During
/// the visit the driver keeps the pass's context current (a
/// `RenderContext::Scope`), which culling (`checkVisibility`) and the depth
/// of 3D commands read. Outside any scope the default context holds: what the
/// Director installs, or identities with no Director.
///
/// Owned by the Director; engine thread only. The default render-state block
/// must exist before render, clear or setDepthTest.
class Renderer
{
public:
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    /// Quads one upload holds.
    static constexpr int MAX_QUADS = VBO_SIZE / 4;
    static constexpr uint32_t MATERIAL_ID_DO_NOT_BATCH = 0;
    static constexpr int DEFAULT_RENDER_QUEUE = 0;

    /// Builds the queues and client arrays; creates no GL object.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Writes the quad indices and creates the GL buffers (and vertex-array
    /// objects when supported). Needs the current GL context; called once
    /// the Director has its view.
    void initGLView();
    bool isGLViewAttached() const { return m_glViewAssigned; }
    /// Lets the process keep up to 64 MB of freed heap for reuse rather than
    /// hand it back to the kernel. initGLView calls it; a program measuring
    /// the engine without a renderer calls it to run under the same heap.
    static void keepFreedHeap();

    /// Files `command` into the queue on top of the group stack. The command
    /// is borrowed until the next render.
    void addCommand(RenderCommand* command);
    /// Files `command` into the queue `renderQueueID` (logged and dropped
    /// when there is no such queue).
    void addCommand(RenderCommand* command, int renderQueueID);
    void pushGroup(int renderQueueID);
    /// The bottom (default) queue is never popped.
    void popGroup();
    /// Appends an empty queue; returns its id. For GroupCommandManager.
    int createRenderQueue();
    size_t getRenderQueueCount() const { return m_renderGroups.size(); }
    /// Commands waiting in queue `renderQueueID` (0 for unknown ids).
    size_t getQueuedCommandCount(int renderQueueID = DEFAULT_RENDER_QUEUE) const;

    /// Draws and forgets everything submitted, in `context` (borrowed for the
    /// call). Without a GL view the commands are dropped undrawn.
    void render(const RenderContext& context);
    /// The same in the current render context.
    void render();
    /// While off, `render` forgets what was submitted without drawing it and
    /// `clear` does nothing: a frame that is not drawn. On by default.
    void setDrawing(bool drawing) { m_drawing = drawing; }
    bool isDrawing() const { return m_drawing; }
    /// Clears colour and depth (not stencil) to opaque black and depth 1;
    /// leaves depth writes off.
    void clear();
    /// Depth testing (GL_LEQUAL) for the 2D sub-queues of later passes.
    void setDepthTest(bool enable);
    bool isDepthTestFor2D() const { return m_isDepthTestFor2D; }
    const Color4F& getClearColor() const { return m_clearColor; }

    /// Whether a node with model-view `transform` and content `size` can be
    /// seen by the running scene's default camera; true for other cameras.
    /// Reads the current render context.
    bool checkVisibility(const Mat4& transform, const Size& size);
    /// A node that skipped its draw because culling found it out of sight
    /// reports it here, with the global order and flags its command would
    /// have had: a camera that culls nothing would have drawn it.
    void addCulledDraw(float globalZOrder, uint32_t flags);

    /// Whether the first thing the next render draws paints every pixel of
    /// the current viewport opaquely, so that nothing drawn there before can
    /// show through: a textured quad over the whole viewport, in the plain
    /// sprite program, of a texture known to be opaque, at full alpha,
    /// blending nothing of what lies under it, with no scissor, stencil or
    /// face culling in force, and no draw culled since the last render that
    /// would have come before it. False whenever it is not certain.
    bool coversViewportFirst(const RenderContext& context) const;
    /// Forgets what was submitted, undrawn.
    void discard() { clean(); }

    GroupCommandManager* getGroupCommandManager() const { return m_groupCommandManager.get(); }

    // Statistics: draw calls and indices (or vertices) drawn. Every command
    // body that draws with GL itself adds what it drew.
    void addDrawnBatches(int64_t number) { m_drawnBatches += number; }
    void addDrawnVertices(int64_t number) { m_drawnVertices += number; }
    int64_t getDrawnBatches() const { return m_drawnBatches; }
    int64_t getDrawnVertices() const { return m_drawnVertices; }
    void clearDrawStats()
    {
        m_drawnBatches = 0;
        m_drawnVertices = 0;
    }

private:
    struct QuadBatch
    {
        const QuadCommand* command;
        int quadCount; // this part of the command (large commands are split)
    };

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();
    void visitRenderQueue(size_t index);
    void applySubQueueState(RenderQueue::QUEUE_GROUP group);
    void processRenderCommand(RenderCommand* command);
    void processQuadCommand(QuadCommand* command);
    void processTrianglesCommand(TrianglesCommand* command);
    void processMeshCommand(MeshCommand* command);
    /// Ends the open run of batched mesh commands, if any.
    void endMeshBatch();
    void fillQuads(const QuadCommand* command, int firstQuad, int quadCount);
    void fillVerticesAndIndices(const TrianglesCommand* command);
    /// One glDrawElements of `count` indices from `start`, counted in the statistics.
    void drawIndexed(int start, int count);
    /// Uploads the batch's vertices and binds its vertex and index buffers.
    void bindBatchBuffers(GLuint vao, const GLuint* buffers, const V3F_C4B_T2F* vertices, int vertexCount);
    void unbindBatchBuffers();
    void drawBatchedQuads();
    void drawBatchedTriangles();
    void flush();
    void flush2D();
    void clean();

    Color4F m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<int> m_commandGroupStack;
    std::vector<RenderQueue> m_renderGroups;
    // Queues being drawn: a group command inside its own queue is not followed.
    std::vector<bool> m_visitingQueue;

    uint32_t m_lastMaterialID = 0;
    MeshCommand* m_lastBatchedMeshCommand = nullptr; // its run is still open
    std::vector<TrianglesCommand*> m_batchedCommands;
    std::vector<QuadBatch> m_batchQuadCommands;

    V3F_C4B_T2F m_verts[VBO_SIZE];
    GLushort m_indices[INDEX_VBO_SIZE] = {};
    GLuint m_buffersVAO = 0;
    GLuint m_buffersVBO[2] = {0, 0};
    int m_filledVertex = 0;
    int m_filledIndex = 0;
    // m_indices holds what the index buffer holds (both start zeroed); set
    // when a fill since the last upload wrote a different index.
    bool m_indicesChanged = false;

    V3F_C4B_T2F m_quadVerts[VBO_SIZE];
    GLushort m_quadIndices[INDEX_VBO_SIZE];
    GLuint m_quadVAO = 0;
    GLuint m_quadbuffersVBO[2] = {0, 0};
    int m_numberQuads = 0;

    bool m_glViewAssigned = false;
    bool m_drawing = true;
    bool m_usesVAO = false; // decided at initGLView: the GL objects depend on it
    int64_t m_drawnBatches = 0;
    int64_t m_drawnVertices = 0;
    // A culled draw would have been drawn before the first command queued now.
    bool m_culledBeforeFirst = false;
    bool m_isDepthTestFor2D = false;
    const RenderContext* m_context = nullptr; // during render only
    RefPtr<GroupCommandManager> m_groupCommandManager;
};

} // namespace engine
