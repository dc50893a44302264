/*
 * Keeps a tree of sprites that share one texture as quads in a texture atlas, and draws them all
 * with one batch command. An added child first passes canBatch, which requires its whole subtree
 * to be sprites of the atlas texture and to fit under MAX_CAPACITY. It then goes through the Node
 * add, and appendChild puts its quads depth-first at the end of the atlas, growing the atlas when
 * it is full. m_descendants and the atlas quads stay parallel: a sprite's atlas index is its
 * position in both. Removal shifts later indices down; sortAllChildren, run from visit, swaps
 * quads and entries into drawing order.
 */
#include "engine/scene/SpriteBatchNode.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureBlend.h"

#include <algorithm>
#include <new>
#include <utility>

namespace engine
{

namespace
{

/// Sprites in the subtree of `node`, itself included; -1 when a node of it
/// is not a sprite of `texture`.
ssize_t countBatchable(const Node* node, const Texture2D* texture)
{
    // A null node also fails the cast and gives -1. Example: a sprite with two sprite children of
    // the same texture gives 3; one label anywhere below makes the whole subtree -1.
    const auto* sprite = dynamic_cast<const Sprite*>(node);
    if (!sprite || sprite->getTexture() != texture)
        return -1;
    ssize_t count = 1;
    for (const Node* child : node->getChildren())
    {
        const ssize_t below = countBatchable(child, texture);
        if (below < 0)
            return -1;
        count += below;
    }
    return count;
}

} // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    return finishCreate(new (std::nothrow) SpriteBatchNode(),
                        [&](SpriteBatchNode* node) { return node->initWithTexture(texture, capacity); });
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity)
{
    return finishCreate(new (std::nothrow) SpriteBatchNode(),
                        [&](SpriteBatchNode* node) { return node->initWithFile(fileImage, capacity); });
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode()
{
    // A sprite that outlives the batch (held elsewhere) must not point back at it.
    for (Sprite* sprite : m_descendants)
        sprite->setBatchNode(nullptr);
}

std::string SpriteBatchNode::getDescription() const
{
    return StringUtils::format("<SpriteBatchNode | tag = %d>", m_tag);
}

// A capacity of 0 asks for DEFAULT_CAPACITY. The blend follows the texture's premultiplied alpha
// and is handed to applyTextureBlend once the atlas exists.
bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (!texture)
    {
        logError("SpriteBatchNode: no texture to batch");
        return false;
    }
    if (capacity == 0)
        capacity = DEFAULT_CAPACITY;
    m_blendFunc =
        texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;

    auto atlas = RefPtr<TextureAtlas>::adopt(new (std::nothrow) TextureAtlas());
    // On failure m_textureAtlas stays unset, so later calls that check it (setTexture, canBatch,
    // draw) do nothing.
    if (!atlas || !atlas->initWithTexture(texture, capacity))
    {
        logError("SpriteBatchNode: no texture atlas of %zd quads", capacity);
        return false;
    }
    m_textureAtlas = std::move(atlas);
    updateBlendFunc();

    // Reserving up to the capacity lets that many sprites be appended without the vectors
    // reallocating.
    m_children.reserve(capacity);
    m_descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity)
{
    // Without a director or a texture cache, the load fails just as an unreadable file does.
    TextureCache* cache = m_director ? m_director->getTextureCache() : nullptr;
    Texture2D* texture = cache ? cache->addImage(fileImage) : nullptr;
    if (!texture)
    {
        logError("SpriteBatchNode: cannot load '%s'", fileImage.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::init()
{
    // An empty texture with the default capacity.
    auto texture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (!texture)
        return false;
    return initWithTexture(texture.get(), 0);
}

void SpriteBatchNode::updateBlendFunc()
{
    detail::applyTextureBlend(*this, m_blendFunc, getTexture());
}

Texture2D* SpriteBatchNode::getTexture() const
{
    return m_textureAtlas ? m_textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture)
{
    // Before a successful init there is no atlas, so the call is ignored. Afterwards canBatch
    // accepts only sprites of the new texture.
    if (!m_textureAtlas)
        return;
    m_textureAtlas->setTexture(texture);
    updateBlendFunc();
}

// --- children ---------------------------------------------------------------

bool SpriteBatchNode::canBatch(const Node* child) const
{
    if (!child || !m_textureAtlas)
        return false;
    const ssize_t count = countBatchable(child, getTexture());
    if (count < 0)
    {
        logError("SpriteBatchNode: child refused: not a sprite of the batch's texture (or has such a child)");
        return false;
    }
    // The whole subtree is refused when the quads already held plus its sprite count would exceed
    // MAX_CAPACITY, so none of it is added.
    if (m_textureAtlas->getTotalQuads() + count > TextureAtlas::MAX_CAPACITY)
    {
        logError("SpriteBatchNode: child of %zd sprites refused: a batch holds at most %zd", count,
                 TextureAtlas::MAX_CAPACITY);
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag)
{
    addBatched(child, [&]() { Node::addChild(child, localZOrder, tag); });
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    addBatched(child, [&]() { Node::addChild(child, localZOrder, name); });
}

template <class Add> void SpriteBatchNode::addBatched(Node* child, Add add)
{
    if (!canBatch(child))
        return;
    // Its enter may drop the last reference to either, or take it out and add it back (appended then).
    const RefPtr<Node> self = holdDuringNotices();
    const RefPtr<Node> keep(child);
    add();
    auto* sprite = static_cast<Sprite*>(child);
    // The child's own notices may have removed it again, or re-added it so it already joined this
    // batch. Appending only while it is still an ordinary child outside the batch avoids a second
    // set of quads.
    if (isListed(child, ChildList::Ordinary) && sprite->getBatchNode() != this)
        appendChild(sprite);
}

bool SpriteBatchNode::increaseAtlasCapacity()
{
    const ssize_t capacity = m_textureAtlas->getCapacity();
    // Growth is by about a third. Example: capacity 29 gives (30 * 4) / 3 = 40. At MAX_CAPACITY,
    // grown equals capacity and growth fails.
    const ssize_t grown = std::min((capacity + 1) * 4 / 3, TextureAtlas::MAX_CAPACITY);
    if (grown <= capacity || !m_textureAtlas->resizeCapacity(grown))
    {
        logError("SpriteBatchNode: the atlas cannot grow past %zd quads", capacity);
        return false;
    }
    return true;
}

void SpriteBatchNode::appendChild(Sprite* sprite)
{
    // New quads always go at the end, whatever their z order, so the next visit must sort.
    m_reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    if (m_textureAtlas->getTotalQuads() == m_textureAtlas->getCapacity() && !increaseAtlasCapacity())
        return;

    m_descendants.push_back(sprite);
    // The new slot is the last one in both the atlas and m_descendants. The sprite is placed
    // before its children, so a subtree is stored in pre-order.
    const auto index = static_cast<ssize_t>(m_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    m_textureAtlas->insertQuad(sprite->getQuad(), index);

    // An enter notice of the sprite may have given it a child that is not a sprite: it stays out of the atlas.
    for (Node* child : sprite->getChildren())
    {
        if (auto* below = dynamic_cast<Sprite*>(child))
            appendChild(below);
    }
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    // One out of the atlas already (a removal of all takes every sprite out before the notices) has no quad.
    if (sprite->getBatchNode() != this)
        return;
    m_textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);

    // Each later sprite moves down by one so that its index matches its position after the erase.
    // Example: removing index 2 of 5 turns indices 3 and 4 into 2 and 3.
    auto it = std::find(m_descendants.begin(), m_descendants.end(), sprite);
    if (it != m_descendants.end())
    {
        for (auto later = it + 1; later != m_descendants.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        m_descendants.erase(it);
    }

    for (Node* child : sprite->getChildren())
    {
        if (auto* below = dynamic_cast<Sprite*>(child))
            removeSpriteFromAtlas(below);
    }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    // findRemovable gives -1 for a node that is not an ordinary child here, and then nothing
    // changes.
    const ssize_t index = findRemovable(m_children, ChildList::Ordinary, child);
    if (index == -1)
        return;
    if (auto* sprite = dynamic_cast<Sprite*>(child))
        removeSpriteFromAtlas(sprite);
    removeFound(m_children, ChildList::Ordinary, child, index, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Every sprite leaves the atlas before the notices run: one a notice adds meanwhile joins the emptied
    // atlas and stays, quad and all.
    for (Sprite* sprite : m_descendants)
        sprite->setBatchNode(nullptr);
    m_descendants.clear();
    if (m_textureAtlas)
        m_textureAtlas->removeAllQuads();
    Node::removeAllChildrenWithCleanup(cleanup);
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder)
{
    // An unchanged z order returns before Node::reorderChild.
    if (!child || child->getLocalZOrder() == localZOrder)
        return;
    Node::reorderChild(child, localZOrder);
}

void SpriteBatchNode::reorderBatch(bool reorder)
{
    m_reorderChildDirty = reorder;
}

// --- drawing order ----------------------------------------------------------

void SpriteBatchNode::sortAllChildren()
{
    if (!m_reorderChildDirty)
        return;
    // The stable sort keeps insertion order among equal z orders. Every child sorts its own
    // children before any index is assigned, so the walk below sees the final order.
    std::stable_sort(m_children.begin(), m_children.end(), nodeComparisonLess);
    if (!m_children.empty())
    {
        for (Node* child : m_children)
            child->sortAllChildren();
        ssize_t index = 0;
        for (Node* child : m_children)
            updateAtlasIndex(static_cast<Sprite*>(child), &index);
    }
    m_reorderChildDirty = false;
}

void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* currentIndex)
{
    // A sprite whose add is still under way (its enter notice sorted the batch) has no quad yet, and neither
    // has anything below it: the add appends them and has the batch sorted again.
    if (sprite->getBatchNode() != this)
        return;
    // place gives the sprite the next slot and swaps out whatever quad held it. Example: a sprite
    // at 4 with currentIndex 1 swaps quads 4 and 1, and the sprite that was at 1 gets index 4.
    auto place = [&](Sprite* placed)
    {
        const ssize_t oldIndex = placed->getAtlasIndex();
        placed->setAtlasIndex(*currentIndex);
        if (oldIndex != *currentIndex)
            swap(oldIndex, *currentIndex);
        ++*currentIndex;
    };

    // Children with negative z come before their parent, the rest after it. Example: children at z
    // -1, 0 and 2 give child(-1), sprite, child(0), child(2).
    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty())
    {
        place(sprite);
        return;
    }
    bool placed = false;
    // The children are sorted, so a first child at z >= 0 means all of them are, and the sprite
    // goes first.
    if (children.front()->getLocalZOrder() >= 0)
    {
        place(sprite);
        placed = true;
    }
    for (Node* child : children)
    {
        if (!placed && child->getLocalZOrder() >= 0)
        {
            place(sprite);
            placed = true;
        }
        // A child that is not a sprite (given by a notice before the sprite joined) has no quad.
        if (auto* below = dynamic_cast<Sprite*>(child))
            updateAtlasIndex(below, currentIndex);
    }
    // Every child had negative z, so the sprite comes last.
    if (!placed)
        place(sprite);
}

void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex)
{
    // Both indices must be valid in m_descendants and below the atlas quad count.
    const auto count = static_cast<ssize_t>(m_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count ||
        std::max(oldIndex, newIndex) >= m_textureAtlas->getTotalQuads())
    {
        logError("SpriteBatchNode: move of quad %zd to %zd refused (%zd sprites)", oldIndex, newIndex, count);
        return;
    }
    V3F_C4B_T2F_Quad* quads = m_textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    // The sprite leaving newIndex takes oldIndex; the caller has already set the incoming sprite's
    // index.
    m_descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(m_descendants[static_cast<size_t>(oldIndex)], m_descendants[static_cast<size_t>(newIndex)]);
}

// --- drawing ----------------------------------------------------------------

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!m_visible)
        return;
    // Sorting before the transform and draw means the atlas is in drawing order before any quad is
    // refreshed. An invisible batch skips even the sort.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera())
        return;
    // The batch's model-view matrix is loaded only for the draw and then popped.
    m_director->pushMatrix(MatrixStackType::MODELVIEW);
    m_director->loadMatrix(MatrixStackType::MODELVIEW, m_modelViewTransform);
    draw(renderer, m_modelViewTransform, flags);
    m_director->popMatrix(MatrixStackType::MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // An empty atlas submits no command.
    if (!m_textureAtlas || m_textureAtlas->getTotalQuads() == 0 || !renderer)
        return;
    for (Node* child : m_children)
    {
        // A sprite with a body is first moved to where the body is.
        if (child->getPhysicsBody())
            child->updateTransformFromPhysics(transform, flags);
        // Only direct children are called here, after a physics body has placed the child.
        child->updateTransform();
    }
    // One command covers every quad, drawn with the batch's transform, program and blend.
    m_batchCommand.init(m_globalZOrder, getGLProgram(), m_blendFunc, m_textureAtlas.get(), transform, flags);
    renderer->addCommand(&m_batchCommand);
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index)
{
    // The index must lie in 0 .. MAX_CAPACITY - 1.
    if (!sprite || index < 0 || index > TextureAtlas::MAX_CAPACITY - 1)
    {
        logError("SpriteBatchNode: quad at %zd refused", index);
        return;
    }
    // The atlas grows until the index fits and a free slot exists; if growth fails, the sprite is
    // left untouched.
    while (index >= m_textureAtlas->getCapacity() || m_textureAtlas->getTotalQuads() == m_textureAtlas->getCapacity())
    {
        if (!increaseAtlasCapacity())
            return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    // Unlike appendChild, this does not add the sprite to m_descendants.
    m_textureAtlas->insertQuad(sprite->getQuad(), index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

} // namespace engine
