#pragma once

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/PolygonInfo.h"
#include "engine/renderer/TextureProtocol.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/VertexFormats.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine
{

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

/// A node showing a rectangle of a texture: a whole image, a sprite-sheet
/// frame (possibly trimmed or stored rotated), or a region in points. It
/// draws itself with one triangles command over its quad, tinted by the
/// node's colour and opacity (colour premultiplied by opacity for textures
/// with premultiplied alpha).
///
/// The texture and sprite frame are retained. A sprite without texture
/// shows the shared 2 x 2 white texture. Culled against the default
/// camera's view; the test reruns only when the sprite moved or the camera
/// did. Below a SpriteBatchNode it draws nothing itself: its quad, in the
/// batch node's space, lives in the batch's texture atlas. Engine thread only.
class Sprite : public Node, public TextureProtocol
{
public:
    /// Key of the shared white texture in the texture cache.
    static const char* const WHITE_TEXTURE_KEY;
    static constexpr ssize_t INDEX_NOT_INITIALIZED = -1;

    /// The white texture with an empty rect.
    static Sprite* create();
    /// The whole image file; null when it cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    /// Null for a null frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    /// Null when the sprite-frame cache has no frame of that name.
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Sprite() override;
    /// "<Sprite | Tag = N, TextureID = N>".
    std::string getDescription() const override;

    // Transform setters mark the quad dirty for batching.
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setIgnoreAnchorPointForPosition(bool ignore) override;

    // While batched, children must be sprites of the batch's texture (others
    // are refused with a log line) and join or leave the batch's atlas.
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
    bool init() override;

    virtual SpriteBatchNode* getBatchNode() const { return m_batchNode; }
    /// Null makes the sprite draw itself again, with an untransformed quad.
    virtual void setBatchNode(SpriteBatchNode* batchNode);

    /// The texture cache's texture of the file, with its whole rect.
    virtual void setTexture(const std::string& filename);
    /// Null means the shared white texture. Ignored while batched.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return m_texture.get(); }
    /// The region in points, not rotated, untrimmed.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { m_rect = rect; }

    /// A null frame, or a name the cache does not hold, is logged and the
    /// current frame stays.
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame);
    /// Shows frame `frameIndex` of the named animation of the animation
    /// cache; a missing animation or index is logged and the frame stays.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    /// The frame last set, or a new autoreleased one describing what is shown.
    virtual SpriteFrame* getSpriteFrame() const;

    virtual bool isDirty() const { return m_dirty; }
    virtual void setDirty(bool dirty) { m_dirty = dirty; }

    void setBlendFunc(const BlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }

    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    /// The designated initialiser.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    /// Mirrors the quad about the content width (height).
    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return m_flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return m_flippedY; }

    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    const Vec2& getOffsetPosition() const { return m_offsetPosition; }
    const V3F_C4B_T2F_Quad& getQuad() const { return m_quad; }
    const PolygonInfo& getPolygonInfo() const { return m_polyInfo; }
    ssize_t getAtlasIndex() const { return m_atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { m_atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return m_textureAtlas; }
    /// Marks this sprite, and its sprite ancestors up to the batch node, for
    /// sorting at the next visit.
    virtual void setReorderChildDirtyRecursively();
    /// The last culling answer.
    bool isInsideBounds() const { return m_insideBounds; }

protected:
    Sprite();

    void updateColor() override;
    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    virtual void setDirtyRecursively(bool value);

private:
    void markDirtyRecursively();
    void mirrorVertices(bool horizontally);

    TextureAtlas* m_textureAtlas = nullptr; // the batch node's; not retained
    ssize_t m_atlasIndex = INDEX_NOT_INITIALIZED;
    SpriteBatchNode* m_batchNode = nullptr; // not retained
    bool m_dirty = false;
    bool m_recursiveDirty = false;
    bool m_shouldBeHidden = false;
    Mat4 m_transformToBatch;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<Texture2D> m_texture;
    RefPtr<SpriteFrame> m_spriteFrame;
    TrianglesCommand m_trianglesCommand;
    Rect m_rect;
    bool m_rectRotated = false;
    Vec2 m_offsetPosition;
    Vec2 m_unflippedOffsetPositionFromCenter;
    V3F_C4B_T2F_Quad m_quad;
    PolygonInfo m_polyInfo;
    bool m_opacityModifyRGB = false;
    bool m_flippedX = false;
    bool m_flippedY = false;
    bool m_insideBounds = true;
};

} // namespace engine
