#pragma once

#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vector.h"
#include "engine/renderer/BlendProtocol.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine
{

class Sprite;
class SpriteBatchNode;
class SpriteFrame;
class Texture2D;

namespace ui
{

/// Draws one image region at any size without stretching its corners: four
/// cap-inset lines cut the region into nine slices; corners keep their size,
/// edges stretch along one axis, the centre along both. In plain mode the
/// whole region is one sprite scaled to the content size.
///
/// Cap insets are a rectangle in the untrimmed image (origin = left and top
/// widths, size = centre width and height); zero insets mean thirds. A
/// ".9.png" texture supplies its own insets and loses its one-texel border.
/// The slices and the image sprite are not children: they are drawn by this
/// node's visit only. Stretch factors never go negative or non-finite: a
/// size below the corners or an empty centre gives factor 0.
class Scale9Sprite : public Node, public BlendProtocol
{
public:
    enum class State
    {
        NORMAL = 0,
        GRAY = 1,
    };

    /// An empty sprite; load later with the init* or setSpriteFrame calls.
    static Scale9Sprite* create();
    /// Null (with a log line) when the file cannot be loaded.
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& rect = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

    ~Scale9Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithSprite(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool initWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                const Size& originalSize, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }

    virtual bool rebuildFromSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool rebuildFromSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                   const Size& originalSize, const Rect& capInsets);
    /// Shows `frame` with `capInsets`; a null frame is ignored with a log line.
    virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return m_flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return m_flippedY; }

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return m_capInsets; }
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_preferredSize; }
    const Size& getOriginalSize() const { return m_originalSize; }
    float getInsetLeft() const { return m_insetLeft; }
    float getInsetTop() const { return m_insetTop; }
    float getInsetRight() const { return m_insetRight; }
    float getInsetBottom() const { return m_insetBottom; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9Enabled; }
    /// GRAY draws through the grey-scale program; other values are ignored.
    void setState(State state);
    State getState() const { return m_brightState; }

    Sprite* getImageSprite() const { return m_scale9Image.get(); }
    /// The slices that exist, in creation order (centre, top, bottom, left,
    /// right, top-left, top-right, bottom-left, bottom-right, each only when
    /// its rectangle is not empty).
    const Vector<Sprite*>& getSlices() const { return m_protectedChildren; }

    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

protected:
    Scale9Sprite();

    void disableCascadeOpacity() override;
    void disableCascadeColor() override;
    /// Positions the slices (or the plain image) when dirty, then sorts the slices.
    virtual void sortAllProtectedChildren();

private:
    void cleanupSlicedSprites();
    void createSlicedSprites();
    void applyBlendFunc();
    void updateBlendFunc(Texture2D* texture);
    void layoutSlices();
    void placeImageSprite();
    template <typename Visit> void forEachSlice(Visit&& visit);

    bool m_spritesGenerated = false;
    Rect m_spriteRect;
    bool m_spriteFrameRotated = false;
    Rect m_capInsetsInternal;
    bool m_positionsAreDirty = true;
    RefPtr<Sprite> m_scale9Image;
    bool m_scale9Enabled = true;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Size m_topLeftSize;
    Size m_centerSize;
    Size m_bottomRightSize;
    Vec2 m_centerOffset;
    Size m_originalSize;
    Vec2 m_offset;
    Size m_preferredSize;
    Rect m_capInsets;
    float m_insetLeft = 0.0f;
    float m_insetTop = 0.0f;
    float m_insetRight = 0.0f;
    float m_insetBottom = 0.0f;
    Vector<Sprite*> m_protectedChildren;
    bool m_reorderProtectedChildDirty = false;
    bool m_flippedX = false;
    bool m_flippedY = false;
    bool m_isPatch9 = false;
    State m_brightState = State::NORMAL;

    // The nine slices by place, null where a slice does not exist.
    enum Place
    {
        TOP_LEFT,
        TOP,
        TOP_RIGHT,
        LEFT,
        CENTER,
        RIGHT,
        BOTTOM_LEFT,
        BOTTOM,
        BOTTOM_RIGHT,
        PLACE_COUNT
    };
    Sprite* m_slices[PLACE_COUNT] = {};

    /// Cuts a patch image's one-texel border off the texture cells of the places.
    static void cutPatchBorder(Rect (&cells)[PLACE_COUNT], bool rotated);
    /// Makes a slice sprite for each place whose texture cell is not empty.
    void addSlices(const Rect (&cells)[PLACE_COUNT]);
};

} // namespace ui
} // namespace engine
