#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/VertexFormats.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine
{

/// Shows the part of a sprite a percentage selects: a clockwise sweep from
/// 12 o'clock around the midpoint (radial), or a rectangle growing from the
/// midpoint (bar). The sprite is not a child; it lends its quad, texture,
/// blend function and colour. The vertex list is a cache rebuilt only when
/// the percentage (or, with a list present, the sprite) changes.
///
/// Points are "alpha points": fractions of the sprite, (0, 0) bottom left,
/// (1, 1) top right. Engine thread only.
class ProgressTimer : public Node
{
public:
    enum class Type
    {
        RADIAL = 0,
        BAR = 1,
    };

    /// Null when the timer cannot be allocated.
    static ProgressTimer* create(Sprite* sprite);

    ~ProgressTimer() override;

    bool initWithSprite(Sprite* sprite);

    Type getType() const { return m_type; }
    /// Drops the vertex list; the new type shows from the next percentage change.
    void setType(Type type);
    float getPercentage() const { return m_percentage; }
    /// Clamped to 0..100; nothing when equal to the last value given.
    void setPercentage(float percentage);
    Sprite* getSprite() const { return m_sprite.get(); }
    void setSprite(Sprite* sprite);
    const Vec2& getMidpoint() const { return m_midpoint; }
    /// Clamped to the unit square; takes effect at the next percentage change.
    void setMidpoint(const Vec2& point);
    /// Per axis, 1: the bar's extent follows the percentage, 0: always full.
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    void setBarChangeRate(const Vec2& rate) { m_barChangeRate = rate; }

    int getVertexCount() const { return m_vertexDataCount; }
    const V2F_C4B_T2F* getVertexData() const { return m_vertexData; }

    uint8_t getOpacity() const override;
    void setOpacity(uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void updateColor() override;

    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ProgressTimer() = default;

private:
    void updateProgress();
    void updateRadial();
    void updateBar();
    Vec2 vertexFromAlphaPoint(const Vec2& alpha) const;
    Tex2F textureCoordFromAlphaPoint(Vec2 alpha) const;
    void freeVertexData();
    /// False, logged, with no list, when the memory cannot be had.
    bool allocateVertexData(int count);
    void onDraw(const Mat4& transform, uint32_t flags);

    Type m_type = Type::RADIAL;
    Vec2 m_midpoint;
    Vec2 m_barChangeRate;
    float m_percentage = 0.0f;
    RefPtr<Sprite> m_sprite;
    int m_vertexDataCount = 0;
    V2F_C4B_T2F* m_vertexData = nullptr;
    CustomCommand m_customCommand;
};

} // namespace engine
