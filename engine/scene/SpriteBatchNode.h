#pragma once

#include "engine/core/BlendFunc.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/TextureProtocol.h"
#include "engine/scene/Node.h"

#include <sys/types.h> // Required for: ssize_t

#include <string>
#include <vector>

namespace engine
{

class Sprite;
class Texture2D;
class TextureAtlas;

/// Draws every sprite below it, all of one texture, with one batch command
/// and one draw call. Each descendant keeps its quad, already in the batch
/// node's space, in the node's texture atlas at an index that follows the
/// subtree's drawing order (children of negative z before their parent);
/// `getDescendants()[i]` is the sprite whose quad is at index i.
///
/// Children must be sprites of the batch's texture (others are refused with
/// a log line), and the atlas holds at most TextureAtlas::MAX_CAPACITY
/// quads. The children are never visited one by one: the batch asks each to
/// update its quad before it draws. Engine thread only.
class SpriteBatchNode : public Node, public TextureProtocol
{
public:
    /// Used when a capacity of 0 is given.
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    /// Null when the image cannot be loaded.
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;
    /// "<SpriteBatchNode | tag = N>".
    std::string getDescription() const override;

    /// False, with a log line, without a texture.
    bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    /// False when the image cannot be loaded.
    bool initWithFile(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);
    /// An empty texture and the default capacity.
    bool init() override;

    TextureAtlas* getTextureAtlas() const { return m_textureAtlas.get(); }
    const std::vector<Sprite*>& getDescendants() const { return m_descendants; }

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    /// Empties the atlas before the children's notices run, so that sprites a
    /// notice adds meanwhile stay with their quads.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    /// Does nothing when the z order does not change.
    void reorderChild(Node* child, int localZOrder) override;
    /// Sorts the children and renumbers the atlas in drawing order.
    void sortAllChildren() override;

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    /// Whether `child` (and everything below it) may join this batch: sprites
    /// of its texture, with room in the atlas. Logs why not.
    bool canBatch(const Node* child) const;
    /// Puts `sprite` and its sprite subtree at the end of the atlas.
    void appendChild(Sprite* sprite);
    /// Takes `sprite` and its subtree out of the atlas; they draw themselves again.
    void removeSpriteFromAtlas(Sprite* sprite);
    /// Marks the children for sorting at the next visit.
    void reorderBatch(bool reorder);
    /// Puts the quad of `sprite` at `index` without adding it to the tree
    /// (labels keep their letters this way).
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }

protected:
    SpriteBatchNode();

    void updateBlendFunc();
    /// Grows the atlas by a third; false at the most it can hold.
    bool increaseAtlasCapacity();
    void updateAtlasIndex(Sprite* sprite, ssize_t* currentIndex);
    void swap(ssize_t oldIndex, ssize_t newIndex);

private:
    /// Both addChild forms: `add` is Node's, after the batch's checks; the sprite joins the atlas after it.
    template <class Add> void addBatched(Node* child, Add add);

    RefPtr<TextureAtlas> m_textureAtlas;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand m_batchCommand;
    std::vector<Sprite*> m_descendants; // not retained: the tree owns them
};

} // namespace engine
