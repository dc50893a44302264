/*
 * Sprite draws one textured quad, held in m_quad and reached through m_polyInfo's triangles. It
 * either submits its own triangles command in draw or, as a member of a SpriteBatchNode, has
 * updateTransform write the quad into the batch's atlas at m_atlasIndex. Every initialiser funnels
 * into initWithTexture(texture, rect, rotated). setSpriteFrame and setTextureRect derive content
 * size, the quad's offset and texture coordinates from a region and its untrimmed size. Transform
 * setters mark the sprite and its sprite children dirty, and a dirty batched quad is recomputed in
 * batch space on the next updateTransform.
 */
#include "engine/scene/Sprite.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/Animation.h"
#include "engine/renderer/AnimationCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteBatchNode.h"

#include <algorithm>
#include <new>
#include <utility>

namespace engine
{

const char* const Sprite::WHITE_TEXTURE_KEY = "/engine_2x2_white_image";

namespace
{

// Converts point-based rects to the texture's pixel units, and back for getSpriteFrame.
float contentScaleFactor()
{
    return Director::getInstance()->getContentScaleFactor();
}

} // namespace

// --- factories --------------------------------------------------------------

Sprite* Sprite::create()
{
    // Every factory allocates with nothrow new and leaves the init step and its failure handling
    // to finishCreate.
    return finishCreate(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename)
{
    return finishCreate(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    return finishCreate(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return finishCreate(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return finishCreate(new (std::nothrow) Sprite(),
                        [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    // A null frame returns null before anything is allocated.
    if (!spriteFrame)
        return nullptr;
    return finishCreate(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // A missing cache or unknown name yields a null frame, so creation returns null.
    return createWithSpriteFrame(cache ? cache->getSpriteFrameByName(spriteFrameName) : nullptr);
}

Sprite::Sprite() = default;

Sprite::~Sprite() = default;

std::string Sprite::getDescription() const
{
    // A batched sprite reports the atlas texture, since its own texture is not switched while
    // batched.
    const Texture2D* texture = m_textureAtlas ? m_textureAtlas->getTexture() : m_texture.get();
    return StringUtils::format("<Sprite | Tag = %d, TextureID = %d>", m_tag,
                               texture ? static_cast<int>(texture->getName()) : 0);
}

// --- initialisers -----------------------------------------------------------

bool Sprite::init()
{
    // The null texture is replaced in setTexture by the shared white texture, so a plain sprite
    // still draws as a tinted rectangle.
    return initWithTexture(nullptr, Rect::ZERO);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    Rect rect;
    if (texture)
        rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    // Fields are reset only when Node::init succeeds. The dirty flags at the end are set either
    // way.
    const bool result = Node::init();
    if (result)
    {
        m_batchNode = nullptr;
        m_recursiveDirty = false;
        setDirty(false);
        m_opacityModifyRGB = true;
        m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        m_flippedX = false;
        m_flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        m_offsetPosition = Vec2::ZERO;

        m_quad = V3F_C4B_T2F_Quad();
        m_quad.bl.colors = m_quad.br.colors = m_quad.tl.colors = m_quad.tr.colors = Color4B(255, 255, 255, 255);

        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        // The texture must be in place before setTextureRect, because setTextureCoords divides by
        // its pixel size and does nothing without one.
        setTexture(texture);
        // Passing rect.size as the untrimmed size makes the content size equal the region.
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
    }
    // Left dirty so the first updateTransform writes the quad in batch space.
    m_recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    // No texture means failure before Node::init runs.
    if (!texture)
        return false;
    Rect rect;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture)
        return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame)
        return false;
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    // This applies the frame's offset, rotation and original size, which initWithTexture alone
    // does not. It runs even when that init failed.
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    SpriteFrame* frame = cache ? cache->getSpriteFrameByName(spriteFrameName) : nullptr;
    if (!frame)
    {
        logWarning("Sprite: no sprite frame named '%s'", spriteFrameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithPolygon(const PolygonInfo& info)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(info.filename) : nullptr;
    if (!initWithTexture(texture))
        return false;
    // The polygon data replaces the quad-based triangles set up above.
    m_polyInfo = info;
    const float scale = contentScaleFactor();
    // For example, a 200 x 100 pixel rect at scale factor 2 gives a 100 x 50 point content size.
    setContentSize(Size(info.rect.size.width / scale, info.rect.size.height / scale));
    return true;
}

// --- texture and region -----------------------------------------------------

void Sprite::setTexture(const std::string& filename)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    setTexture(texture);
    Rect rect;
    if (texture)
        rect.size = texture->getContentSize();
    // The region resets to the whole new texture, or to a zero rect when loading failed.
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture)
{
    // A null texture becomes the shared white texture, built once and then found in the cache
    // under WHITE_TEXTURE_KEY. Without a cache it stays null and draw skips the sprite.
    if (!texture)
    {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        if (cache)
        {
            texture = cache->getTextureForKey(WHITE_TEXTURE_KEY);
            if (!texture)
            {
                static const unsigned char white[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
                const auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
                if (image && image->initWithRawData(white, sizeof(white), 2, 2, 8))
                    texture = cache->addImage(image.get(), WHITE_TEXTURE_KEY);
            }
        }
    }

    // Batched sprites keep drawing from the atlas texture, so the call is ignored. An unchanged
    // texture also skips the blend recomputation.
    if (m_batchNode || m_texture.get() == texture)
        return;
    m_texture.reset(texture);
    updateBlendFunc();
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    m_rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // Flipping mirrors the frame's trim offset. For example, content 100 x 80, rect 60 x 40 and
    // offset (5, -3) with flippedX give an offset position of (-5 + 20, -3 + 20) = (15, 17).
    Vec2 relativeOffset = m_unflippedOffsetPositionFromCenter;
    if (m_flippedX)
        relativeOffset.x = -relativeOffset.x;
    if (m_flippedY)
        relativeOffset.y = -relativeOffset.y;

    m_offsetPosition.x = relativeOffset.x + (m_contentSize.width - m_rect.size.width) / 2;
    m_offsetPosition.y = relativeOffset.y + (m_contentSize.height - m_rect.size.height) / 2;

    // A batched quad lives in batch space, so it is only marked dirty here; updateTransform
    // rebuilds it. An unbatched quad is local and is set directly.
    if (m_batchNode)
    {
        setDirty(true);
    }
    else
    {
        const float x1 = m_offsetPosition.x;
        const float y1 = m_offsetPosition.y;
        const float x2 = x1 + m_rect.size.width;
        const float y2 = y1 + m_rect.size.height;
        m_quad.bl.vertices = Vec3(x1, y1, 0.0f);
        m_quad.br.vertices = Vec3(x2, y1, 0.0f);
        m_quad.tl.vertices = Vec3(x1, y2, 0.0f);
        m_quad.tr.vertices = Vec3(x2, y2, 0.0f);
    }
    m_polyInfo.setQuad(&m_quad);
}

void Sprite::setTextureCoords(const Rect& rectInPoints)
{
    // Coordinates are measured against whichever texture the sprite actually samples.
    Texture2D* texture = m_batchNode && m_textureAtlas ? m_textureAtlas->getTexture() : m_texture.get();
    if (!texture)
        return;

    const float scale = contentScaleFactor();
    // For example, at scale 2 a point rect (10, 20, 30, 40) becomes pixels (20, 40, 60, 80). In a
    // 256 x 256 texture that gives left 0.078, right 0.3125, top 0.156 and bottom 0.469.
    const Rect rect(rectInPoints.origin.x * scale, rectInPoints.origin.y * scale, rectInPoints.size.width * scale,
                    rectInPoints.size.height * scale);
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());

    // The region is stored turned by 90 degrees in the texture, so its width runs along the
    // texture's y axis and its height along x. The flips swap the other pair.
    if (m_rectRotated)
    {
        float left = rect.origin.x / atlasWidth;
        float right = (rect.origin.x + rect.size.height) / atlasWidth;
        float top = rect.origin.y / atlasHeight;
        float bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        if (m_flippedX)
            std::swap(top, bottom);
        if (m_flippedY)
            std::swap(left, right);
        m_quad.bl.texCoords = Tex2F(left, top);
        m_quad.br.texCoords = Tex2F(left, bottom);
        m_quad.tl.texCoords = Tex2F(right, top);
        m_quad.tr.texCoords = Tex2F(right, bottom);
    }
    else
    {
        float left = rect.origin.x / atlasWidth;
        float right = (rect.origin.x + rect.size.width) / atlasWidth;
        float top = rect.origin.y / atlasHeight;
        float bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        if (m_flippedX)
            std::swap(left, right);
        if (m_flippedY)
            std::swap(top, bottom);
        m_quad.bl.texCoords = Tex2F(left, bottom);
        m_quad.br.texCoords = Tex2F(right, bottom);
        m_quad.tl.texCoords = Tex2F(left, top);
        m_quad.tr.texCoords = Tex2F(right, top);
    }
}

// --- sprite frames ----------------------------------------------------------

void Sprite::setSpriteFrame(const std::string& spriteFrameName)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    SpriteFrame* frame = cache ? cache->getSpriteFrameByName(spriteFrameName) : nullptr;
    if (!frame)
    {
        logWarning("Sprite: no sprite frame named '%s'; the current frame stays", spriteFrameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame)
    {
        logWarning("Sprite: null sprite frame; the current frame stays");
        return;
    }
    if (m_spriteFrame.get() != spriteFrame)
        m_spriteFrame.reset(spriteFrame);
    // The offset is refreshed even when the same frame is set again, so the frame's current data
    // wins.
    m_unflippedOffsetPositionFromCenter = spriteFrame->getOffset();

    Texture2D* texture = spriteFrame->getTexture();
    // Ignored by setTexture while batched.
    if (texture != m_texture.get())
        setTexture(texture);

    m_rectRotated = spriteFrame->isRotated();
    // The content size becomes the frame's original size, so a trimmed frame keeps its untrimmed
    // bounds.
    setTextureRect(spriteFrame->getRect(), m_rectRotated, spriteFrame->getOriginalSize());
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    AnimationCache* cache = AnimationCache::getInstance();
    Animation* animation = cache ? cache->getAnimation(animationName) : nullptr;
    if (!animation)
    {
        logWarning("Sprite: no animation named '%s'; the current frame stays", animationName.c_str());
        return;
    }
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // A negative or too large index leaves the sprite unchanged, logging a warning.
    if (frameIndex < 0 || frameIndex >= frames.size())
    {
        logWarning("Sprite: animation '%s' has no frame %d; the current frame stays", animationName.c_str(),
                   static_cast<int>(frameIndex));
        return;
    }
    setSpriteFrame(frames.at(frameIndex)->getSpriteFrame());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (!frame || !m_texture)
        return false;
    Texture2D* texture = frame->getTexture();
    // Matches by rect, texture name and offset, so a different frame object with the same data
    // counts as displayed. Rotation is not compared.
    return frame->getRect().equals(m_rect) && texture && texture->getName() == m_texture->getName() &&
           frame->getOffset().equals(m_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    // Without a stored frame, each call builds a new frame from the current region, converted to
    // pixels.
    if (m_spriteFrame)
        return m_spriteFrame.get();
    const float scale = contentScaleFactor();
    return SpriteFrame::createWithTexture(
        m_texture.get(),
        Rect(m_rect.origin.x * scale, m_rect.origin.y * scale, m_rect.size.width * scale, m_rect.size.height * scale),
        m_rectRotated,
        Vec2(m_unflippedOffsetPositionFromCenter.x * scale, m_unflippedOffsetPositionFromCenter.y * scale),
        Size(m_contentSize.width * scale, m_contentSize.height * scale));
}

// --- batch membership -------------------------------------------------------

void Sprite::setBatchNode(SpriteBatchNode* batchNode)
{
    m_batchNode = batchNode;
    if (batchNode)
    {
        // The batch transform stays identity until the first updateTransform computes it.
        m_transformToBatch = Mat4::IDENTITY;
        m_textureAtlas = batchNode->getTextureAtlas();
        return;
    }
    // On leaving a batch the atlas slot is forgotten and the quad is rebuilt in local space, as
    // setTextureRect does for unbatched sprites.
    m_atlasIndex = INDEX_NOT_INITIALIZED;
    m_textureAtlas = nullptr;
    m_recursiveDirty = false;
    setDirty(false);

    const float x1 = m_offsetPosition.x;
    const float y1 = m_offsetPosition.y;
    const float x2 = x1 + m_rect.size.width;
    const float y2 = y1 + m_rect.size.height;
    m_quad.bl.vertices = Vec3(x1, y1, 0.0f);
    m_quad.br.vertices = Vec3(x2, y1, 0.0f);
    m_quad.tl.vertices = Vec3(x1, y2, 0.0f);
    m_quad.tr.vertices = Vec3(x2, y2, 0.0f);
}

void Sprite::setDirtyRecursively(bool value)
{
    m_recursiveDirty = value;
    setDirty(value);
    // Only Sprite children are descended into; other node types are skipped.
    for (Node* child : m_children)
    {
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            sprite->setDirtyRecursively(true);
    }
}

void Sprite::markDirtyRecursively()
{
    // An already marked sprite returns at once, so repeated transform changes do not walk the
    // subtree again.
    if (m_recursiveDirty)
        return;
    m_recursiveDirty = true;
    setDirty(true);
    if (!m_children.empty())
        setDirtyRecursively(true);
}

// --- colour and blending ----------------------------------------------------

void Sprite::updateColor()
{
    Color4B color(m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity);
    if (m_opacityModifyRGB)
    {
        // For example, colour (200, 100, 50) at opacity 128 gives factor 0.502 and, truncated,
        // (100, 50, 25).
        const double factor = m_displayedOpacity / 255.0;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    V3F_C4B_T2F* verts = m_polyInfo.triangles.verts;
    for (ssize_t i = 0; i < m_polyInfo.triangles.vertCount; ++i)
        verts[i].colors = color;
    // A batched sprite with an atlas slot writes its quad immediately; without a slot it waits,
    // marked dirty.
    if (m_batchNode)
    {
        if (m_atlasIndex != INDEX_NOT_INITIALIZED && m_textureAtlas)
            m_textureAtlas->updateQuad(m_quad, m_atlasIndex);
        else
            setDirty(true);
    }
}

void Sprite::setOpacityModifyRGB(bool modify)
{
    if (m_opacityModifyRGB == modify)
        return;
    m_opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateBlendFunc()
{
    // Premultiplied textures need the premultiplied blend, and their colour must be scaled by
    // opacity in updateColor.
    if (m_texture && m_texture->hasPremultipliedAlpha())
    {
        m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
    else
    {
        m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// --- flipping ---------------------------------------------------------------

void Sprite::mirrorVertices(bool horizontally)
{
    V3F_C4B_T2F* verts = m_polyInfo.triangles.verts;
    for (ssize_t i = 0; i < m_polyInfo.triangles.vertCount; ++i)
    {
        // Vertices are mirrored within the content box. For example, with width 100, x = 30
        // becomes 70.
        if (horizontally)
            verts[i].vertices.x = m_contentSize.width - verts[i].vertices.x;
        else
            verts[i].vertices.y = m_contentSize.height - verts[i].vertices.y;
    }
    if (m_textureAtlas)
        setDirty(true);
}

void Sprite::setFlippedX(bool flippedX)
{
    // Same-value calls must return early: mirrorVertices inverts unconditionally, so a repeat
    // would flip the sprite back.
    if (m_flippedX == flippedX)
        return;
    m_flippedX = flippedX;
    mirrorVertices(true);
}

void Sprite::setFlippedY(bool flippedY)
{
    if (m_flippedY == flippedY)
        return;
    m_flippedY = flippedY;
    mirrorVertices(false);
}

// --- node overrides ---------------------------------------------------------

void Sprite::setScaleX(float scaleX)
{
    // Every transform or visibility setter marks dirty recursively, so a batched sprite and its
    // sprite children recompute their quads.
    Node::setScaleX(scaleX);
    markDirtyRecursively();
}

void Sprite::setScaleY(float scaleY)
{
    Node::setScaleY(scaleY);
    markDirtyRecursively();
}

void Sprite::setScale(float scale)
{
    Node::setScale(scale);
    markDirtyRecursively();
}

void Sprite::setScale(float scaleX, float scaleY)
{
    Node::setScale(scaleX, scaleY);
    markDirtyRecursively();
}

void Sprite::setPosition(const Vec2& position)
{
    Node::setPosition(position);
    markDirtyRecursively();
}

void Sprite::setPosition(float x, float y)
{
    Node::setPosition(x, y);
    markDirtyRecursively();
}

void Sprite::setPositionZ(float positionZ)
{
    Node::setPositionZ(positionZ);
    markDirtyRecursively();
}

void Sprite::setSkewX(float skewX)
{
    Node::setSkewX(skewX);
    markDirtyRecursively();
}

void Sprite::setSkewY(float skewY)
{
    Node::setSkewY(skewY);
    markDirtyRecursively();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
    markDirtyRecursively();
}

void Sprite::setVisible(bool visible)
{
    Node::setVisible(visible);
    markDirtyRecursively();
}

void Sprite::setRotation(float rotation)
{
    Node::setRotation(rotation);
    markDirtyRecursively();
}

void Sprite::setRotationSkewX(float rotationX)
{
    Node::setRotationSkewX(rotationX);
    markDirtyRecursively();
}

void Sprite::setRotationSkewY(float rotationY)
{
    Node::setRotationSkewY(rotationY);
    markDirtyRecursively();
}

void Sprite::setIgnoreAnchorPointForPosition(bool ignore)
{
    Node::setIgnoreAnchorPointForPosition(ignore);
}

void Sprite::updateTransform()
{
    if (isDirty())
    {
        // A sprite directly under the batch has its transform computed relative to the batch, with
        // no parent sprite to chain through.
        const bool parentIsBatch = m_parent == m_batchNode;
        auto* parentSprite = parentIsBatch ? nullptr : dynamic_cast<Sprite*>(m_parent);
        // Hidden sprites, and those under a hidden parent sprite, collapse their quad to the
        // origin. m_shouldBeHidden lets the sprite's children see this.
        if (!m_visible || (parentSprite && parentSprite->m_shouldBeHidden))
        {
            m_quad.br.vertices = m_quad.tl.vertices = m_quad.tr.vertices = m_quad.bl.vertices = Vec3::ZERO;
            m_shouldBeHidden = true;
        }
        else
        {
            m_shouldBeHidden = false;
            if (!parentSprite)
                m_transformToBatch = getNodeToParentTransform();
            else
                m_transformToBatch = parentSprite->m_transformToBatch * getNodeToParentTransform();

            float x1 = m_offsetPosition.x;
            float y1 = m_offsetPosition.y;
            float x2 = x1 + m_rect.size.width;
            float y2 = y1 + m_rect.size.height;
            // Flipping swaps corner coordinates rather than mirroring texture coordinates.
            if (m_flippedX)
                std::swap(x1, x2);
            if (m_flippedY)
                std::swap(y1, y2);

            // Only the matrix's 2D part is used: its upper-left 2x2 block and its x and y
            // translation. z comes from m_positionZ.
            const float* m = m_transformToBatch.m;
            const float x = m[12];
            const float y = m[13];
            const float cr = m[0];
            const float sr = m[1];
            const float cr2 = m[5];
            const float sr2 = -m[4];
            const float ax = x1 * cr - y1 * sr2 + x;
            const float ay = x1 * sr + y1 * cr2 + y;
            const float bx = x2 * cr - y1 * sr2 + x;
            const float by = x2 * sr + y1 * cr2 + y;
            const float cx = x2 * cr - y2 * sr2 + x;
            const float cy = x2 * sr + y2 * cr2 + y;
            const float dx = x1 * cr - y2 * sr2 + x;
            const float dy = x1 * sr + y2 * cr2 + y;
            m_quad.bl.vertices = Vec3(ax, ay, m_positionZ);
            m_quad.br.vertices = Vec3(bx, by, m_positionZ);
            m_quad.tl.vertices = Vec3(dx, dy, m_positionZ);
            m_quad.tr.vertices = Vec3(cx, cy, m_positionZ);
        }
        if (m_textureAtlas)
            m_textureAtlas->updateQuad(m_quad, m_atlasIndex);
        m_recursiveDirty = false;
        setDirty(false);
    }
    // Children are updated after this sprite, so they read its fresh m_transformToBatch and
    // m_shouldBeHidden.
    Node::updateTransform();
}

void Sprite::addChild(Node* child, int localZOrder, int tag)
{
    if (m_batchNode && child)
    {
        // A batched sprite silently refuses children the batch cannot take, or that already have a
        // parent. Accepted ones enter the atlas before Node's add.
        if (!m_batchNode->canBatch(child) || child->getParent())
            return;
        m_batchNode->appendChild(static_cast<Sprite*>(child));
        if (!m_reorderChildDirty)
            setReorderChildDirtyRecursively();
    }
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (m_batchNode && child)
    {
        if (!m_batchNode->canBatch(child) || child->getParent())
            return;
        m_batchNode->appendChild(static_cast<Sprite*>(child));
        if (!m_reorderChildDirty)
            setReorderChildDirtyRecursively();
    }
    Node::addChild(child, localZOrder, name);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    // Returns -1 for a non-child or a child whose removal is already under way; both are ignored.
    const ssize_t index = findRemovable(m_children, ChildList::Ordinary, child);
    if (index == -1)
        return;
    auto* sprite = dynamic_cast<Sprite*>(child);
    // The sprite leaves the atlas before Node's removal and its notices.
    if (m_batchNode && sprite)
        m_batchNode->removeSpriteFromAtlas(sprite);
    removeFound(m_children, ChildList::Ordinary, child, index, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (m_batchNode)
    {
        // Out of the atlas before the notices, as the batch's own removal of all does.
        for (Node* child : m_children)
        {
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                m_batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder)
{
    if (m_batchNode && !m_reorderChildDirty)
    {
        // The batch is told to reorder only on the first change of a sort cycle.
        setReorderChildDirtyRecursively();
        m_batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::sortAllChildren()
{
    if (!m_reorderChildDirty)
        return;
    // A stable sort keeps children with equal z in insertion order. Batched children are sorted
    // recursively as well.
    std::stable_sort(m_children.begin(), m_children.end(), nodeComparisonLess);
    if (m_batchNode)
    {
        for (Node* child : m_children)
            child->sortAllChildren();
    }
    m_reorderChildDirty = false;
}

void Sprite::setReorderChildDirtyRecursively()
{
    if (m_reorderChildDirty)
        return;
    m_reorderChildDirty = true;
    // Each sprite ancestor marks the one above it in turn.
    if (m_parent && m_parent != m_batchNode)
    {
        // Marking stops at the batch node; each sprite ancestor up to it is flagged.
        if (auto* parent = dynamic_cast<Sprite*>(m_parent))
            parent->setReorderChildDirtyRecursively();
    }
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!m_texture)
        return;

    Camera* visiting = Camera::getVisitingCamera();
    if (visiting && visiting == Camera::getDefaultCamera())
    {
        // For the default camera the cached visibility is reused until the transform or the
        // camera's view projection changes. Any other camera rechecks every time.
        if ((flags & FLAGS_TRANSFORM_DIRTY) || visiting->isViewProjectionUpdated())
            m_insideBounds = renderer->checkVisibility(transform, m_contentSize);
    }
    else
    {
        m_insideBounds = renderer->checkVisibility(transform, m_contentSize);
    }
    if (!m_insideBounds)
    {
        // A culled sprite is reported to the renderer instead of queuing triangles.
        renderer->addCulledDraw(m_globalZOrder, flags);
        return;
    }

    // The command is a member reused each frame and is filled with the sprite's current triangles
    // and blend.
    m_trianglesCommand.init(m_globalZOrder, m_texture->getName(), getGLProgramState(), m_blendFunc,
                            m_polyInfo.triangles, transform, flags);
    renderer->addCommand(&m_trianglesCommand);
}

} // namespace engine
