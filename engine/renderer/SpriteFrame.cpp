/*
 * Builds sprite frames from values in pixels and derives their values in points by dividing by the
 * content scale factor of the render context that is current when the frame is initialised. The
 * create functions and clone allocate with nothrow new, initialise through one of the two init
 * functions, and pass the frame to finishCreate. Both init functions set the texture source first,
 * then share setPixelValues. A frame keeps either a retained texture or a file name; for the
 * latter, getTexture looks the file up in the context's texture cache.
 */
#include "engine/renderer/SpriteFrame.h"

#include "engine/core/Create.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <new>

namespace engine
{

namespace
{

float contentScaleFactor()
{
    // Read at each call, so a frame's points reflect the scale in force when it was initialised,
    // not any later change.
    return RenderContext::current().contentScaleFactor;
}

TextureCache* textureCache()
{
    return RenderContext::current().textureCache;
}

} // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize)
{
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame)
        return nullptr;
    frame->initWithTexture(texture, rect, rotated, offset, originalSize);
    return finishCreate(frame, true);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect)
{
    // An untrimmed frame: zero offset and an original size equal to the rect's size.
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame::~SpriteFrame() = default;

void SpriteFrame::setPixelValues(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                                 const Size& originalSizeInPixels)
{
    const float scale = contentScaleFactor();
    m_rectInPixels = rectInPixels;
    // With a scale of 2, a pixel rect (10, 20, 64, 32) becomes (5, 10, 32, 16) in points; the
    // offset and original size are divided the same way.
    m_rect = Rect(rectInPixels.origin.x / scale, rectInPixels.origin.y / scale, rectInPixels.size.width / scale,
                  rectInPixels.size.height / scale);
    m_offsetInPixels = offsetInPixels;
    m_offset = Vec2(offsetInPixels.x / scale, offsetInPixels.y / scale);
    m_originalSizeInPixels = originalSizeInPixels;
    m_originalSize = Size(originalSizeInPixels.width / scale, originalSizeInPixels.height / scale);
    m_rotated = rotated;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    setTexture(texture);
    m_textureFilename.clear();
    setPixelValues(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    // Drops any texture so that getTexture resolves the file name through the cache.
    setTexture(nullptr);
    m_textureFilename = filename;
    setPixelValues(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

SpriteFrame* SpriteFrame::clone() const
{
    auto* copy = new (std::nothrow) SpriteFrame();
    if (!copy)
        return nullptr;
    copy->initWithTextureFilename(m_textureFilename, m_rectInPixels, m_rotated, m_offsetInPixels,
                                  m_originalSizeInPixels);
    // Set after the init, which cleared it, so the copy keeps both the texture and the file name;
    // its points are recomputed with the current scale, which can differ from the original's.
    copy->setTexture(m_texture.get());
    return finishCreate(copy, true);
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    if (m_texture.get() == texture)
        return;
    m_texture.reset(texture);
}

Texture2D* SpriteFrame::getTexture() const
{
    if (m_texture)
        return m_texture.get();
    if (!m_textureFilename.empty())
    {
        // The cache's texture is returned, not stored, so each call asks the cache again; with no
        // cache in the current context the result is null.
        if (TextureCache* cache = textureCache())
            return cache->addImage(m_textureFilename);
    }
    return nullptr;
}

} // namespace engine
