#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/VertexFormats.h"

#include <GLES2/gl2.h>
#include <sys/types.h> // Required for: ssize_t

#include <cstdint>
#include <string>

namespace engine
{

class Texture2D;

/// A growable array of quads sharing one texture, with the matching indices
/// and the GL buffers they go up to; any run of its quads draws with one
/// indexed draw call. Batch nodes, atlas nodes, labels and batched particles
/// keep their quads here.
///
/// Quad i uses the indices 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1. Indices are 16
/// bits wide, so the capacity never exceeds MAX_CAPACITY quads. Indices
/// outside the quads in use are refused with a log line. Quads are uploaded
/// lazily: the next draw after a change sends quads 0 to totalQuads - 1.
///
/// Whether vertex-array objects are used is decided at initWithTexture (the
/// GL objects depend on it). Engine thread only.
class TextureAtlas : public Ref
{
public:
    /// The most quads 16-bit indices can address.
    static constexpr ssize_t MAX_CAPACITY = 65536 / 4;

    /// Null when initWithTexture fails.
    static TextureAtlas* createWithTexture(Texture2D* texture, ssize_t capacity);

    TextureAtlas() = default;
    ~TextureAtlas() override;
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    /// "<TextureAtlas | totalQuads = N>".
    virtual std::string getDescription() const;

    /// Empty atlas of `capacity` quads (a null texture is allowed). False,
    /// without arrays, when allocation fails or the capacity is negative or
    /// above MAX_CAPACITY.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    ssize_t getTotalQuads() const { return m_totalQuads; }
    ssize_t getCapacity() const { return m_capacity; }
    Texture2D* getTexture() const { return m_texture.get(); }
    void setTexture(Texture2D* texture);
    /// For writing quads in place: marks the atlas dirty.
    V3F_C4B_T2F_Quad* getQuads();
    const uint16_t* getIndices() const { return m_indices; }
    bool isDirty() const { return m_dirty; }

    /// Copies `quad` into slot `index` (below the capacity) and raises the
    /// quad count to index + 1 when it was smaller.
    void updateQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index);
    /// Inserts at `index` (0 to totalQuads), moving the later quads up; needs a free slot.
    void insertQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index);
    /// Removes the quad at `index` (below totalQuads), moving the later quads down.
    void removeQuadAtIndex(ssize_t index);
    /// Forgets every quad; no data is touched.
    void removeAllQuads() { m_totalQuads = 0; }
    /// Counts `amount` more quads as in use (they must fit the capacity).
    void increaseTotalQuadsWith(ssize_t amount);
    /// Reallocates to `capacity` quads (cutting the quad count down to it).
    /// False for a capacity above MAX_CAPACITY or negative (the atlas is
    /// kept), or when allocation fails (the atlas is then left empty, with
    /// capacity 0).
    bool resizeCapacity(ssize_t capacity);

    /// Draws every quad in use.
    void drawQuads();
    /// Draws `count` quads from `start` with the texture on unit 0. The caller
    /// has made the program current and set the blend function. Counted in
    /// the statistics of the current render context's renderer.
    void drawNumberOfQuads(ssize_t count, ssize_t start);

private:
    void setupIndices();
    void setupVBOandVAO();
    void mapBuffers();
    void uploadQuads();
    void releaseArrays();

    uint16_t* m_indices = nullptr;
    GLuint m_vao = 0;
    GLuint m_buffersVBO[2] = {0, 0};
    bool m_dirty = false;
    ssize_t m_totalQuads = 0;
    ssize_t m_capacity = 0;
    RefPtr<Texture2D> m_texture;
    V3F_C4B_T2F_Quad* m_quads = nullptr;
    bool m_usesVAO = false;
};

} // namespace engine
