/*
 * Draws an image as a nine-slice: cap insets cut the image's region into a 3x3 grid of sprites.
 * The corners keep their size while the edges and centre scale to fill the node's content size.
 * Every init and setter ends in rebuildFromSprite, which drops the old slices and stores the
 * region, trim offset, rotation and insets; it rebuilds the slices only when scale-9 is on. Slice
 * positions are computed lazily in sortAllProtectedChildren whenever m_positionsAreDirty is set.
 * visit draws the slices, or the single image sprite in plain mode, before or after the node's own
 * draw according to z order. Lifecycle, colour, opacity and camera mask calls are forwarded to the
 * slices held in m_protectedChildren.
 */
#include "engine/ui/Scale9Sprite.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/TextureBlend.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine::ui
{

namespace
{

// The overlap of two rectangles; an empty overlap has size 0, never negative.
Rect clipRect(const Rect& a, const Rect& b)
{
    // Example: (0,0,10,10) and (5,5,10,10) give (5,5,5,5); rectangles that do not meet give a
    // width or height of 0.
    const float x = std::max(a.origin.x, b.origin.x);
    const float y = std::max(a.origin.y, b.origin.y);
    const float right = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float bottom = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return Rect(x, y, std::max(0.0f, right - x), std::max(0.0f, bottom - y));
}

// Stretch of the middle band: the room left beside the fixed parts over the
// band's natural length. No room or no band gives 0.
float stretchFactor(float room, float band)
{
    // The negated test also rejects a NaN band.
    if (!(band > 0.0f))
        return 0.0f;
    const float factor = room / band;
    // Example: room 60 over a band of 20 gives 3. Negative room, meaning content smaller than the
    // corners, gives 0 and collapses the middle.
    return std::isfinite(factor) && factor > 0.0f ? factor : 0.0f;
}

} // namespace

Scale9Sprite* Scale9Sprite::create()
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    return finishCreate(sprite, sprite && sprite->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    // Calls Node::init directly, because this class's init would first set up an empty sprite.
    return finishCreate(sprite, sprite && sprite->Node::init() && sprite->initWithFile(file, rect, capInsets));
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect)
{
    return create(file, rect, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    return finishCreate(sprite, sprite && sprite->Node::init() && sprite->initWithSpriteFrameName(name, capInsets));
}

Scale9Sprite::Scale9Sprite()
{
    // Centred anchor by default.
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scale9Sprite::~Scale9Sprite()
{
    cleanupSlicedSprites();
    m_scale9Image.reset();
}

bool Scale9Sprite::init()
{
    if (!Node::init())
        return false;
    // With a null sprite initWithSprite succeeds and loads nothing, so the node starts without an
    // image.
    return initWithSprite(nullptr, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    Sprite* sprite = Sprite::create(file);
    if (!sprite)
    {
        logWarning("Scale9Sprite: cannot load image '%s'", file.c_str());
        return false;
    }
    return initWithSprite(sprite, rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file)
{
    // Same as the first overload with the arguments swapped: the whole texture with the given
    // insets.
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    return initWithFile(file, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    if (!frame || !frame->getTexture())
    {
        logWarning("Scale9Sprite: no sprite frame (or one without a texture) to show");
        return false;
    }
    // A sprite showing the frame itself, so that the frame's own nine-patch
    // insets are found and plain mode shows the frame's region.
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    if (!sprite)
        return false;
    // Passes the frame's rotation, trim offset and untrimmed size, so slices of a trimmed frame
    // line up as in the untrimmed image.
    return initWithSprite(sprite, frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize(),
                          capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    return initWithSpriteFrame(frame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame)
    {
        logWarning("Scale9Sprite: no sprite frame named '%s'", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name)
{
    return initWithSpriteFrameName(name, Rect::ZERO);
}

bool Scale9Sprite::initWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    // No trim: zero offset, and the untrimmed size equals the region's.
    return initWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::initWithSprite(Sprite* sprite, const Rect& rect, const Rect& capInsets)
{
    return initWithSprite(sprite, rect, false, capInsets);
}

bool Scale9Sprite::initWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets)
{
    // A null sprite counts as success and changes nothing.
    if (!sprite)
        return true;
    Rect insets = capInsets;
    Texture2D* texture = sprite->getTexture();
    // When the texture carries nine-patch insets for this frame, m_isPatch9 marks the one-texel
    // border for removal. Those insets are used unless the caller gave nonzero ones.
    if (texture && texture->isContain9PatchInfo())
    {
        const Rect& patchInsets = texture->getSpriteFrameCapInset(sprite->getSpriteFrame());
        if (!patchInsets.equals(Rect::ZERO))
        {
            m_isPatch9 = true;
            if (capInsets.equals(Rect::ZERO))
                insets = patchInsets;
        }
    }
    return rebuildFromSprite(sprite, rect, rotated, offset, originalSize, insets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets)
{
    Texture2D* texture = batchNode ? batchNode->getTexture() : nullptr;
    if (!texture)
    {
        logWarning("Scale9Sprite: no batch node texture to show");
        return false;
    }
    // The sprite shows the whole batch texture; rect picks the region.
    return initWithSprite(Sprite::createWithTexture(texture), rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets)
{
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::rebuildFromSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return rebuildFromSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::rebuildFromSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                     const Size& originalSize, const Rect& capInsets)
{
    // The caller's references may be ours (setCapInsets passes the stored ones).
    const Rect rect = textureRect;
    const Vec2 trimOffset = offset;
    const Size untrimmed = originalSize;
    const Rect insets = capInsets;
    // Holds the sprite for the whole rebuild, whether or not it becomes m_scale9Image.
    RefPtr<Sprite> keepSprite(sprite);

    // Saved before the rebuild so they can be pushed onto the new slices afterwards.
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    cleanupSlicedSprites();
    updateBlendFunc(sprite ? sprite->getTexture() : nullptr);

    if (sprite)
    {
        SpriteFrame* frame = sprite->getSpriteFrame();
        if (!frame)
            return false;
        // The first sprite becomes the image. Later rebuilds keep that image sprite and only give
        // it the new frame.
        if (!m_scale9Image)
            m_scale9Image.reset(sprite);
        else if (m_scale9Image.get() != sprite)
            m_scale9Image->setSpriteFrame(frame);
    }
    // Failing here leaves the slices already cleared.
    if (!m_scale9Image || !m_scale9Image->getTexture())
        return false;

    m_capInsets = insets;
    Rect region = rect;
    // A zero rect means the whole texture, for example (0, 0, 128, 64) for a 128x64 texture.
    if (region.equals(Rect::ZERO))
    {
        const Size textureSize = m_scale9Image->getTexture()->getContentSize();
        region = Rect(0.0f, 0.0f, textureSize.width, textureSize.height);
    }
    Size size = untrimmed;
    // A zero untrimmed size falls back to the region's size.
    if (size.equals(Size::ZERO))
        size = region.size;

    m_spriteRect = region;
    m_offset = trimOffset;
    m_spriteFrameRotated = rotated;
    m_originalSize = size;
    // Every rebuild resets the preferred size to the image's size.
    m_preferredSize = size;
    m_capInsetsInternal = insets;

    // Plain mode shows the region alone.
    m_scale9Image->setTextureRect(region, rotated, size);

    // Slices exist only in scale-9 mode; plain mode uses the image sprite alone.
    if (m_scale9Enabled)
        createSlicedSprites();

    applyBlendFunc();
    // Reapplies the current shader so the new slices get it too.
    setState(m_brightState);

    // The nine-patch border is one texel on each side: a 34x34 image gives 32x32 content.
    if (m_isPatch9)
        size = Size(size.width - 2.0f, size.height - 2.0f);
    setContentSize(size);

    // Skipped on the first rebuild; later rebuilds push the saved opacity and colour onto the new
    // slices.
    if (m_spritesGenerated)
    {
        setOpacity(opacity);
        setColor(color);
    }
    m_spritesGenerated = true;
    return true;
}

void Scale9Sprite::cleanupSlicedSprites()
{
    // Slices that were entered are exited before being dropped, matching the onEnter in addSlices.
    for (Sprite* slice : m_protectedChildren)
    {
        if (slice->isRunning())
            slice->onExit();
    }
    m_protectedChildren.clear();
    // Missing places stay null, which layoutSlices skips.
    std::fill(std::begin(m_slices), std::end(m_slices), nullptr);
}

void Scale9Sprite::updateBlendFunc(Texture2D* texture)
{
    detail::applyTextureBlend(*this, m_blendFunc, texture);
}

void Scale9Sprite::createSlicedSprites()
{
    // Works in the untrimmed image's space with y measured down from its top edge, then maps each
    // cell into texture space.
    const float width = m_originalSize.width;
    const float height = m_originalSize.height;
    const float regionWidth = m_spriteRect.size.width;
    const float regionHeight = m_spriteRect.size.height;

    // Where the trimmed region lies inside the untrimmed image, y down from
    // its top edge (the frame's offset counts y upward).
    const float offsetX = std::floor(m_offset.x + (width - regionWidth) / 2.0f);
    // Example: untrimmed 100x100, region 80x60, offset (0, 0) give offsetX = 10 and offsetY = 20.
    const float offsetY = std::floor((height - regionHeight) / 2.0f - m_offset.y);

    Rect insets = m_capInsetsInternal;
    if (insets.equals(Rect::ZERO))
        insets = Rect(width / 3.0f, height / 3.0f, width / 3.0f, height / 3.0f);

    // The untrimmed image's rectangle in the texture. In a rotated frame the two trim offsets swap
    // axes.
    const Rect original = m_spriteFrameRotated
                              ? Rect(m_spriteRect.origin.x - offsetY, m_spriteRect.origin.y - offsetX, width, height)
                              : Rect(m_spriteRect.origin.x - offsetX, m_spriteRect.origin.y - offsetY, width, height);

    const float leftWidth = insets.origin.x;
    const float centerWidth = insets.size.width;
    // Example: insets (30, 20, 30, 20) on a 90x60 image give widths 30, 30, 30 and heights 20, 20,
    // 20.
    const float rightWidth = width - (leftWidth + centerWidth);
    const float topHeight = insets.origin.y;
    const float centerHeight = insets.size.height;
    const float bottomHeight = height - (topHeight + centerHeight);

    const float columns[3] = {0.0f, leftWidth, leftWidth + centerWidth};
    const float widths[3] = {leftWidth, centerWidth, rightWidth};
    const float rows[3] = {0.0f, topHeight, topHeight + centerHeight};
    const float heights[3] = {topHeight, centerHeight, bottomHeight};

    Rect cells[PLACE_COUNT];
    // Cells are filled row by row from the top left.
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            cells[row * 3 + column] = Rect(columns[column], rows[row], widths[column], heights[row]);
    }
    // The unclipped sizes are kept, because the layout measures corners and centre in the
    // untrimmed image.
    const Rect unclippedTopLeft = cells[TOP_LEFT];
    const Rect unclippedCenter = cells[CENTER];
    const Rect unclippedBottomRight = cells[BOTTOM_RIGHT];

    if (insets.origin.x + insets.size.width <= width || insets.origin.y + insets.size.height <= height)
    {
        // Cells are cut to the part of the image the trimmed region covers, so cells lying in
        // trimmed-away space shrink or become empty.
        const Rect trimmed(offsetX, offsetY, regionWidth, regionHeight);
        for (Rect& cell : cells)
            cell = clipRect(cell, trimmed);
    }

    // Image space to texture space.
    auto toTexture = [&](const Rect& cell)
    {
        if (!m_spriteFrameRotated)
            return Rect(cell.origin.x + original.origin.x, cell.origin.y + original.origin.y, cell.size.width,
                        cell.size.height);
        // (x, y) -> (original x + original height - y, original y + x): the
        // origin of the turned cell's bounds, with the unturned size.
        return Rect(original.origin.x + original.size.height - (cell.origin.y + cell.size.height),
                    original.origin.y + cell.origin.x, cell.size.width, cell.size.height);
    };
    for (Rect& cell : cells)
        cell = toTexture(cell);
    // The clipped centre is compared with the unclipped one to find how far the visible centre's
    // midpoint lies from the cell's. Example: unclipped x 30..60 and clipped x 35..60 give an
    // offset x of 2.5. layoutSlices scales this offset with the stretch.
    const Rect center = cells[CENTER];
    const Rect centerUnclipped = toTexture(unclippedCenter);

    m_topLeftSize = unclippedTopLeft.size;
    m_centerSize = unclippedCenter.size;
    m_bottomRightSize = unclippedBottomRight.size;
    // Nine-patch corners lose their one-texel border in the layout sizes.
    if (m_isPatch9)
    {
        m_topLeftSize = Size(m_topLeftSize.width - 1.0f, m_topLeftSize.height - 1.0f);
        m_bottomRightSize = Size(m_bottomRightSize.width - 1.0f, m_bottomRightSize.height - 1.0f);
    }

    const Rect& c = center;
    const Rect& u = centerUnclipped;
    if (!m_spriteFrameRotated)
        m_centerOffset = Vec2(c.origin.x + c.size.width / 2.0f - (u.origin.x + u.size.width / 2.0f),
                              u.origin.y + u.size.height / 2.0f - (c.origin.y + c.size.height / 2.0f));
    else
        m_centerOffset = Vec2(-(u.origin.y + u.size.width / 2.0f - (c.origin.y + c.size.width / 2.0f)),
                              c.origin.x + c.size.height / 2.0f - (u.origin.x + u.size.height / 2.0f));

    // The border is cut after mapping, so the offsets apply in texture space.
    if (m_isPatch9)
        cutPatchBorder(cells, m_spriteFrameRotated);
    addSlices(cells);
    // Positions are computed on the next visit.
    m_positionsAreDirty = true;
}

void Scale9Sprite::cutPatchBorder(Rect (&cells)[PLACE_COUNT], bool rotated)
{
    // Cut the one-texel border from the cells that touch it: (dx, dy, dw, dh) per place.
    static const float kPlain[PLACE_COUNT][4] = {
        {1, 1, -1, -1}, {0, 1, 0, -1},  {0, 1, -1, -1}, {1, 0, -1, 0},  {0, 0, 0, 0},
        {0, 0, -1, 0},  {1, 0, -1, -1}, {0, 0, 0, -1},  {0, 0, -1, -1},
    };
    static const float kRotated[PLACE_COUNT][4] = {
        {0, 1, -1, -1}, {0, 0, 0, -1},  {0, 0, -1, -1}, {0, 1, -1, 0},  {0, 0, 0, 0},
        {0, 0, -1, 0},  {1, 1, -1, -1}, {1, 0, 0, -1},  {1, 0, -1, -1},
    };
    const auto& cut = rotated ? kRotated : kPlain;
    for (int place = 0; place < PLACE_COUNT; ++place)
    {
        Rect& cell = cells[place];
        // The offsets are added to each cell in place; any cell left empty is skipped by
        // addSlices.
        cell = Rect(cell.origin.x + cut[place][0], cell.origin.y + cut[place][1], cell.size.width + cut[place][2],
                    cell.size.height + cut[place][3]);
    }
}

void Scale9Sprite::addSlices(const Rect (&cells)[PLACE_COUNT])
{
    Texture2D* texture = m_scale9Image->getTexture();
    // The protected list receives slices in this order, and the stable sort keeps that order among
    // slices of equal z, so the centre draws first and the corners last.
    static const Place kCreationOrder[PLACE_COUNT] = {CENTER,   TOP,       BOTTOM,      LEFT,        RIGHT,
                                                      TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT};
    for (Place place : kCreationOrder)
    {
        const Rect& cell = cells[place];
        // An empty cell gets no sprite and its entry in m_slices stays null.
        if (!(cell.size.width > 0.0f && cell.size.height > 0.0f))
            continue;
        Sprite* slice = Sprite::createWithTexture(texture, cell, m_spriteFrameRotated);
        if (!slice)
            continue;
        m_slices[place] = slice;
        m_protectedChildren.pushBack(slice);
        m_reorderProtectedChildDirty = true;
        // A slice added while the node is running is entered, so its state matches the node's.
        if (m_running)
            slice->onEnter();
    }
}

void Scale9Sprite::applyBlendFunc()
{
    if (m_scale9Image)
        m_scale9Image->setBlendFunc(m_blendFunc);
    // Every slice gets the same blend function as the image.
    for (Sprite* slice : m_protectedChildren)
        slice->setBlendFunc(m_blendFunc);
}

void Scale9Sprite::setBlendFunc(const BlendFunc& blendFunc)
{
    m_blendFunc = blendFunc;
    applyBlendFunc();
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    if (!frame || !frame->getTexture())
    {
        logWarning("Scale9Sprite: no sprite frame to show; the current image stays");
        return;
    }
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    // The rebuild's result is not checked. The insets below describe the frame in its untrimmed
    // size.
    rebuildFromSprite(sprite, frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize(),
                      capInsets);
    m_insetLeft = capInsets.origin.x;
    m_insetTop = capInsets.origin.y;
    // Example: untrimmed width 90 with insets x 30 and width 30 leave a right inset of 30.
    m_insetRight = m_originalSize.width - m_insetLeft - capInsets.size.width;
    m_insetBottom = m_originalSize.height - m_insetTop - capInsets.size.height;
}

void Scale9Sprite::setCapInsets(const Rect& insets)
{
    // The rebuild resets the content size to the image's, so the node's own size is restored
    // afterwards.
    const Size contentSize = m_contentSize;
    rebuildFromSprite(m_scale9Image.get(), m_spriteRect, m_spriteFrameRotated, m_offset, m_originalSize, insets);
    m_insetLeft = insets.origin.x;
    m_insetTop = insets.origin.y;
    m_insetRight = m_originalSize.width - m_insetLeft - insets.size.width;
    m_insetBottom = m_originalSize.height - m_insetTop - insets.size.height;
    setContentSize(contentSize);
}

void Scale9Sprite::setPreferredSize(const Size& size)
{
    setContentSize(size);
    // Stored after setContentSize, since neither call here reads it.
    m_preferredSize = size;
}

void Scale9Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    m_positionsAreDirty = true;
}

void Scale9Sprite::setScale9Enabled(bool enabled)
{
    if (m_scale9Enabled == enabled)
        return;
    m_scale9Enabled = enabled;
    // Both switches drop the slices; only switching on rebuilds them, and plain mode then uses the
    // image sprite.
    cleanupSlicedSprites();
    m_transformDirty = true;
    if (enabled && m_scale9Image)
    {
        const Size contentSize = m_contentSize;
        rebuildFromSprite(m_scale9Image.get(), m_spriteRect, m_spriteFrameRotated, m_offset, m_originalSize,
                          m_capInsets);
        // The rebuild resets the size to the image's; the node keeps its own.
        setContentSize(contentSize);
    }
    m_positionsAreDirty = true;
}

// The state is stored even without an image, so a later rebuild applies it through
// setState(m_brightState).
void Scale9Sprite::setState(State state)
{
    const char* programName = nullptr;
    switch (state)
    {
    case State::NORMAL:
        programName = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
        break;
    case State::GRAY:
        programName = GLProgram::SHADER_NAME_POSITION_GRAYSCALE;
        break;
    default:
        logWarning("Scale9Sprite: unknown state %d ignored", static_cast<int>(state));
        return;
    }
    m_brightState = state;
    if (!m_scale9Image)
        return;
    GLProgramState* programState = GLProgramState::getOrCreateWithGLProgramName(programName);
    if (!programState)
        return;
    m_scale9Image->setGLProgramState(programState);
    // In plain mode the slices do not exist, so only the image needs the program.
    if (m_scale9Enabled)
    {
        for (Sprite* slice : m_protectedChildren)
            slice->setGLProgramState(programState);
    }
}

void Scale9Sprite::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
    // The image follows the node's anchor only in plain mode; the slices are laid out with their
    // own anchors.
    if (!m_scale9Enabled && m_scale9Image)
    {
        m_scale9Image->setAnchorPoint(anchorPoint);
        m_positionsAreDirty = true;
    }
}

void Scale9Sprite::setFlippedX(bool flippedX)
{
    // Reads the unflipped scale, switches the flag, then stores the scale back with the new sign.
    // Example: scale 2 with flip on stores -2 in the node, and getScaleX still returns 2.
    const float scale = getScaleX();
    m_flippedX = flippedX;
    setScaleX(scale);
}

void Scale9Sprite::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    m_flippedY = flippedY;
    setScaleY(scale);
}

void Scale9Sprite::setScaleX(float scaleX)
{
    Node::setScaleX(m_flippedX ? -scaleX : scaleX);
}

float Scale9Sprite::getScaleX() const
{
    const float scale = Node::getScaleX();
    return m_flippedX ? -scale : scale;
}

void Scale9Sprite::setScaleY(float scaleY)
{
    Node::setScaleY(m_flippedY ? -scaleY : scaleY);
}

float Scale9Sprite::getScaleY() const
{
    const float scale = Node::getScaleY();
    return m_flippedY ? -scale : scale;
}

void Scale9Sprite::setScale(float scale)
{
    setScaleX(scale);
    setScaleY(scale);
    // The z scale has no flip flag and is stored as given.
    setScaleZ(scale);
}

float Scale9Sprite::getScale() const
{
    // Reports the x scale only.
    return getScaleX();
}

void Scale9Sprite::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Scale9Sprite::layoutSlices()
{
    const float width = m_contentSize.width;
    const float height = m_contentSize.height;
    // Example: content 200x100 with corners 30x20 and a centre of 30x20 give scaleX = (200 - 60) /
    // 30 ≈ 4.67 and scaleY = (100 - 40) / 20 = 3.
    const float scaleX = stretchFactor(width - m_topLeftSize.width - m_bottomRightSize.width, m_centerSize.width);
    const float scaleY = stretchFactor(height - m_topLeftSize.height - m_bottomRightSize.height, m_centerSize.height);
    const float rescaledWidth = m_centerSize.width * scaleX;
    const float rescaledHeight = m_centerSize.height * scaleY;
    const float left = m_topLeftSize.width;
    const float bottom = m_bottomRightSize.height;
    // The centre offset grows with the stretch, so the visible part of a trimmed centre stays in
    // place.
    const Vec2 shift(m_centerOffset.x * scaleX, m_centerOffset.y * scaleY);

    auto place = [](Sprite* slice, const Vec2& anchor, const Vec2& position)
    {
        if (!slice)
            return;
        slice->setAnchorPoint(anchor);
        slice->setPosition(position);
    };
    // Each corner is anchored at its inner corner on the stretched middle's boundary and is never
    // scaled. In the example the bottom-left spans 0..30 by 0..20.
    place(m_slices[BOTTOM_LEFT], Vec2(1.0f, 1.0f), Vec2(left, bottom));
    place(m_slices[BOTTOM_RIGHT], Vec2(0.0f, 1.0f), Vec2(left + rescaledWidth, bottom));
    place(m_slices[TOP_LEFT], Vec2(1.0f, 0.0f), Vec2(left, bottom + rescaledHeight));
    place(m_slices[TOP_RIGHT], Vec2(0.0f, 0.0f), Vec2(left + rescaledWidth, bottom + rescaledHeight));

    place(m_slices[LEFT], Vec2(1.0f, 0.5f), Vec2(left, bottom + rescaledHeight / 2.0f + shift.y));
    place(m_slices[RIGHT], Vec2(0.0f, 0.5f), Vec2(left + rescaledWidth, bottom + rescaledHeight / 2.0f + shift.y));
    place(m_slices[TOP], Vec2(0.5f, 0.0f), Vec2(left + rescaledWidth / 2.0f + shift.x, bottom + rescaledHeight));
    place(m_slices[BOTTOM], Vec2(0.5f, 1.0f), Vec2(left + rescaledWidth / 2.0f + shift.x, bottom));
    // Edges stretch along one axis only; the centre stretches along both.
    if (m_slices[LEFT])
        m_slices[LEFT]->setScaleY(scaleY);
    if (m_slices[RIGHT])
        m_slices[RIGHT]->setScaleY(scaleY);
    if (m_slices[TOP])
        m_slices[TOP]->setScaleX(scaleX);
    if (m_slices[BOTTOM])
        m_slices[BOTTOM]->setScaleX(scaleX);

    place(m_slices[CENTER], Vec2(0.5f, 0.5f),
          Vec2(left + rescaledWidth / 2.0f + shift.x, bottom + rescaledHeight / 2.0f + shift.y));
    if (m_slices[CENTER])
    {
        m_slices[CENTER]->setScaleX(scaleX);
        m_slices[CENTER]->setScaleY(scaleY);
    }
}

void Scale9Sprite::placeImageSprite()
{
    if (!m_scale9Image)
        return;
    const Vec2& anchor = m_scale9Image->getAnchorPoint();
    // In plain mode the image's anchor point lands on the same point of the node's content.
    m_scale9Image->setPosition(Vec2(m_contentSize.width * anchor.x, m_contentSize.height * anchor.y));
}

void Scale9Sprite::sortAllProtectedChildren()
{
    // Positions are recomputed only after a size, inset, anchor or mode change set the flag.
    if (m_positionsAreDirty)
    {
        if (m_scale9Enabled)
            layoutSlices();
        else
            placeImageSprite();
        m_positionsAreDirty = false;
    }
    if (m_reorderProtectedChildDirty)
    {
        // A stable sort keeps the creation order among slices of equal z.
        std::stable_sort(m_protectedChildren.begin(), m_protectedChildren.end(),
                         [](const Sprite* a, const Sprite* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
        m_reorderProtectedChildDirty = false;
    }
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!m_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    m_director->pushMatrix(MatrixStackType::MODELVIEW);
    m_director->loadMatrix(MatrixStackType::MODELVIEW, m_modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();

    // Held for the walk: a child's visit may not change the lists, but be safe.
    const Vector<Node*> children = m_children;
    const Vector<Sprite*> slices = m_protectedChildren;
    // The image sprite is drawn only in plain mode; otherwise the slices stand in for it.
    Sprite* image = m_scale9Enabled ? nullptr : m_scale9Image.get();

    ssize_t i = 0;
    ssize_t j = 0;
    // Draw order: children with negative z, then slices or image with negative z, then the node's
    // own draw, then the rest of the slices or image, then the remaining children.
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i)
        children.at(i)->visit(renderer, m_modelViewTransform, flags);
    if (m_scale9Enabled)
    {
        for (; j < slices.size() && slices.at(j)->getLocalZOrder() < 0; ++j)
            slices.at(j)->visit(renderer, m_modelViewTransform, flags);
    }
    else if (image && image->getLocalZOrder() < 0)
    {
        image->visit(renderer, m_modelViewTransform, flags);
    }

    if (isVisitableByVisitingCamera())
        draw(renderer, m_modelViewTransform, flags);

    if (m_scale9Enabled)
    {
        for (; j < slices.size(); ++j)
            slices.at(j)->visit(renderer, m_modelViewTransform, flags);
    }
    else if (image && image->getLocalZOrder() >= 0)
    {
        image->visit(renderer, m_modelViewTransform, flags);
    }
    for (; i < children.size(); ++i)
        children.at(i)->visit(renderer, m_modelViewTransform, flags);

    m_director->popMatrix(MatrixStackType::MODELVIEW);
}

template <typename Visit> void Scale9Sprite::forEachSlice(Visit&& visit)
{
    // Walks a copy, so a callback that changes the list does not disturb the loop.
    const Vector<Sprite*> slices = m_protectedChildren;
    for (Sprite* slice : slices)
        visit(slice);
}

void Scale9Sprite::onEnter()
{
    Node::onEnter();
    // The node enters before its slices.
    forEachSlice([](Sprite* slice) { slice->onEnter(); });
}

void Scale9Sprite::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    forEachSlice([](Sprite* slice) { slice->onEnterTransitionDidFinish(); });
}

void Scale9Sprite::onExit()
{
    Node::onExit();
    forEachSlice([](Sprite* slice) { slice->onExit(); });
}

void Scale9Sprite::onExitTransitionDidStart()
{
    Node::onExitTransitionDidStart();
    forEachSlice([](Sprite* slice) { slice->onExitTransitionDidStart(); });
}

void Scale9Sprite::cleanup()
{
    Node::cleanup();
    forEachSlice([](Sprite* slice) { slice->cleanup(); });
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor)
{
    // Example: real 200 and parent 128 give 200 * 128 / 255 ≈ 100.4, stored as 100.
    m_displayedColor.r = static_cast<uint8_t>(m_realColor.r * parentColor.r / 255.0);
    m_displayedColor.g = static_cast<uint8_t>(m_realColor.g * parentColor.g / 255.0);
    m_displayedColor.b = static_cast<uint8_t>(m_realColor.b * parentColor.b / 255.0);
    updateColor();
    // The image and slices always receive the displayed colour; children receive it only when
    // cascading is on.
    if (m_scale9Image)
        m_scale9Image->updateDisplayedColor(m_displayedColor);
    forEachSlice([this](Sprite* slice) { slice->updateDisplayedColor(m_displayedColor); });
    if (m_cascadeColorEnabled)
    {
        for (Node* child : m_children)
            child->updateDisplayedColor(m_displayedColor);
    }
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Same scaling as colour: real 255 under a parent at 128 gives 128.
    m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (m_scale9Image)
        m_scale9Image->updateDisplayedOpacity(m_displayedOpacity);
    forEachSlice([this](Sprite* slice) { slice->updateDisplayedOpacity(m_displayedOpacity); });
    if (m_cascadeOpacityEnabled)
    {
        for (Node* child : m_children)
            child->updateDisplayedOpacity(m_displayedOpacity);
    }
}

void Scale9Sprite::disableCascadeColor()
{
    for (Node* child : m_children)
        child->updateDisplayedColor(Color3B::WHITE);
    // Slices and image go back to white, and so show their own colour.
    forEachSlice([](Sprite* slice) { slice->updateDisplayedColor(Color3B::WHITE); });
    if (m_scale9Image)
        m_scale9Image->updateDisplayedColor(Color3B::WHITE);
}

void Scale9Sprite::disableCascadeOpacity()
{
    m_displayedOpacity = m_realOpacity;
    for (Node* child : m_children)
        child->updateDisplayedOpacity(255);
    forEachSlice([](Sprite* slice) { slice->updateDisplayedOpacity(255); });
}

void Scale9Sprite::setCameraMask(uint16_t mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (m_scale9Image)
        m_scale9Image->setCameraMask(mask, applyChildren);
    // Slices always get the mask with their own children included, whatever applyChildren says.
    forEachSlice([mask](Sprite* slice) { slice->setCameraMask(mask, true); });
}

} // namespace engine::ui
