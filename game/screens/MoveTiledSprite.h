#pragma once

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/SpriteBatchNode.h"

#include <string>

namespace engine
{
class Sprite;
}

/// An endlessly drifting wallpaper: one image repeated in a grid over the visible area, every tile moved by a
/// fixed step each frame. Tiles wholly outside are dropped and new ones made at the trailing edges, so the
/// pattern never ends. All tiles share the batch's texture. The node schedules its own per-frame update.
class MoveTiledSprite : public engine::SpriteBatchNode
{
public:
    /// Tiles of the image file; null when the file cannot be loaded.
    static MoveTiledSprite* create(const char* imageFile, float speed, float angleDegrees);
    /// Tiles of the sprite frame `frameName` of `sheetTexture`; null when the texture cannot be loaded.
    static MoveTiledSprite* createWithFrame(const char* sheetTexture, const char* frameName, float speed,
                                            float angleDegrees);

    explicit MoveTiledSprite(const std::string& tileImage);
    ~MoveTiledSprite() override;

    virtual engine::Size getTileArea() const { return m_tileArea; }
    virtual void setTileArea(const engine::Size& area) { m_tileArea = area; }
    /// `speed` in points per frame; `angleDegrees` counter-clockwise from the x axis.
    virtual bool init(const char* textureFile, float speed, float angleDegrees, float opacity, bool isFrame);
    virtual void fillTiles();
    virtual engine::Sprite* createTile();
    /// The grid tag of column `column`, row `row`.
    virtual int getTileTag(int column, int row);
    /// Decodes a grid tag into its column and row.
    virtual void getTilePos(int tag, int* column, int* row);
    virtual void addNeighbours(engine::Node* tile);
    /// Adds a tile at `position` unless the cell `tag` already has one.
    virtual void addTile(int tag, const engine::Vec2& position);
    virtual void moveTile(engine::Node* tile);
    /// 0: wholly inside the area; 2: on its edge; 1: wholly outside.
    virtual int checkTile(engine::Node* tile);

    void update(float delta) override;

    float getMoveX() const { return m_moveX; }
    float getMoveY() const { return m_moveY; }
    const engine::Size& getTileSize() const { return m_tileSize; }

    /// Most tiles the first grid makes.
    static constexpr int kMaxInitialTiles = 1001;

private:
    using engine::SpriteBatchNode::init;

    std::string m_tileImage;
    float m_speed = 0.0f;
    float m_moveX = 0.0f;
    float m_moveY = 0.0f;
    float m_tileOpacity = 255.0f;
    engine::Size m_tileSize;
    bool m_isFrame = false;
    engine::Size m_tileArea;
};
