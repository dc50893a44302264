/*
 * Tiles one image, from a file or a sprite frame, into a grid that drifts across the visible area.
 * init turns speed and angle into a per-frame step and lays the first grid, and update moves every
 * tile by that step. Each tile is tested before it moves: one on the area's edge adds neighbours
 * on the side it moves away from, and one wholly outside is removed. A tile's tag encodes its
 * column and row, and addTile skips a tag that already exists, so no cell is made twice.
 */
#include "game/screens/MoveTiledSprite.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

#include <cmath>
#include <new>

namespace
{

// A tag is column + 1000 × row + 1000000, so column 3, row 2 gives 1002003, and column -1, row 0
// stays positive at 999999.
constexpr int kTagBase = 1000000;
constexpr int kRowStride = 1000;
constexpr float kPi = 3.14159265358979f;

} // namespace

MoveTiledSprite* MoveTiledSprite::create(const char* imageFile, float speed, float angleDegrees)
{
    // A null name becomes an empty string, but init still receives the null texture and fails.
    auto* node = new (std::nothrow) MoveTiledSprite(imageFile ? imageFile : "");
    return engine::finishCreate(node, node && node->init(imageFile, speed, angleDegrees, 255.0f, false));
}

MoveTiledSprite* MoveTiledSprite::createWithFrame(const char* sheetTexture, const char* frameName, float speed,
                                                  float angleDegrees)
{
    // The sheet texture backs the batch, and each tile is made from frameName.
    auto* node = new (std::nothrow) MoveTiledSprite(frameName ? frameName : "");
    return engine::finishCreate(node, node && node->init(sheetTexture, speed, angleDegrees, 255.0f, true));
}

MoveTiledSprite::MoveTiledSprite(const std::string& tileImage) : m_tileImage(tileImage) {}

MoveTiledSprite::~MoveTiledSprite() = default;

bool MoveTiledSprite::init(const char* textureFile, float speed, float angleDegrees, float opacity, bool isFrame)
{
    // A null texture fails before the batch is set up.
    if (!textureFile || !initWithFile(textureFile, DEFAULT_CAPACITY))
        return false;
    m_speed = speed;
    const float radians = angleDegrees * kPi / 180.0f;
    // Steps on a 1/1024-point grid: a float adds them exactly at any coordinate a screen has, so every tile moves by
    // the same amount and neighbours stay exactly a tile apart (a rounding gap shows as a line of pixels).
    m_moveX = std::round(std::cos(radians) * speed * 1024.0f) / 1024.0f;
    m_moveY = std::round(std::sin(radians) * speed * 1024.0f) / 1024.0f;
    m_isFrame = isFrame;
    m_tileOpacity = opacity;
    // The area is the visible size at this moment. setTileArea changes only the field and does not
    // rebuild the grid.
    m_tileArea = engine::Director::getInstance()->getVisibleSize();
    fillTiles();
    scheduleUpdate();
    return true;
}

void MoveTiledSprite::fillTiles()
{
    int column = 0;
    int row = 0;
    // The loop is capped at kMaxInitialTiles, so a tiny tile on a large area stops filling early.
    for (int made = 0; made < kMaxInitialTiles; ++made)
    {
        engine::Sprite* tile = createTile();
        if (!tile)
            return;
        // The float opacity is truncated to int and then to a byte, so 255 stays 255.
        tile->setOpacity(static_cast<uint8_t>(static_cast<int>(m_tileOpacity)));
        tile->setTag(getTileTag(column, row));
        // The first tile fixes the grid's cell size, and all later positions use it.
        if (m_tileSize.width == 0.0f && m_tileSize.height == 0.0f)
            m_tileSize = tile->getContentSize();
        const float w = m_tileSize.width;
        const float h = m_tileSize.height;
        tile->setPosition(engine::Vec2((column - 1) * w + w / 2.0f, (row - 1) * h + h / 2.0f));
        addChild(tile);

        // The row extends while the placed column still ends inside the width. With width 320 and
        // w 64, column 4 is placed at 224-288 and passes, while column 5 at 256-320 fails. The
        // grid stops once a row's centres lie above the height.
        if (column * w + w / 2.0f <= m_tileArea.width)
            ++column;
        else if ((row - 1) * h + h / 2.0f > m_tileArea.height)
            return;
        else
        {
            // Every later row starts one column further left than the first row does.
            column = -1;
            ++row;
        }
    }
}

engine::Sprite* MoveTiledSprite::createTile()
{
    engine::Sprite* tile =
        m_isFrame ? engine::Sprite::createWithSpriteFrameName(m_tileImage) : engine::Sprite::create(m_tileImage);
    // Logged once per image name, however many tiles fail.
    if (!tile)
        engine::logOnce("MoveTiledSprite:" + m_tileImage, engine::LogLevel::Warning,
                        "MoveTiledSprite: cannot make a tile of '%s'", m_tileImage.c_str());
    return tile;
}

int MoveTiledSprite::getTileTag(int column, int row)
{
    return column + kRowStride * row + kTagBase;
}

void MoveTiledSprite::getTilePos(int tag, int* column, int* row)
{
    *column = (tag - kTagBase) % kRowStride;
    *row = (tag - kTagBase) / kRowStride;
}

void MoveTiledSprite::update(float /*delta*/)
{
    // A copy: moving a tile adds and removes children. Tiles added now move from the next frame on.
    const engine::Vector<engine::Node*> tiles = getChildren();
    for (engine::Node* tile : tiles)
        moveTile(tile);
}

void MoveTiledSprite::moveTile(engine::Node* tile)
{
    // The state is taken before the move, so the tile is judged where it stood at the start of
    // this frame.
    const int state = checkTile(tile);
    tile->setPosition(tile->getPosition() + engine::Vec2(m_moveX, m_moveY));
    if (state == 2)
        addNeighbours(tile);
    else if (state == 1)
        removeChild(tile, true);
}

namespace
{

struct Edges
{
    float left;
    float right;
    float bottom;
    float top;
};

Edges edgesOf(const engine::Node* tile)
{
    const engine::Size& size = tile->getContentSize();
    const engine::Vec2& anchor = tile->getAnchorPoint();
    const engine::Vec2& at = tile->getPosition();
    const float left = at.x - anchor.x * size.width;
    const float bottom = at.y - anchor.y * size.height;
    return {left, left + size.width, bottom, bottom + size.height};
}

} // namespace

int MoveTiledSprite::checkTile(engine::Node* tile)
{
    // A tile strictly inside gives 0, and one touching or crossing an edge gives 2. For example,
    // in an area 320 wide, a tile spanning -10 to 54 gives 2 and one spanning -70 to -6 gives 1.
    const Edges e = edgesOf(tile);
    const float w = m_tileArea.width;
    const float h = m_tileArea.height;
    if (e.left > 0.0f && e.bottom > 0.0f && e.right < w && e.top < h)
        return 0;
    if (e.right >= 0.0f && e.top >= 0.0f && e.left <= w && e.bottom <= h)
        return 2;
    return 1;
}

void MoveTiledSprite::addNeighbours(engine::Node* tile)
{
    int column = 0;
    int row = 0;
    getTilePos(tile->getTag(), &column, &row);
    const Edges e = edgesOf(tile);
    const engine::Vec2 at = tile->getPosition();
    const engine::Size& size = tile->getContentSize();
    // New cells go on the trailing side. Moving down adds the cell above, otherwise the one below.
    // Moving right or still adds the left cell, otherwise the right one. Only one cell per axis is
    // tried.
    if (m_moveY < 0.0f && e.top <= m_tileArea.height)
        addTile(getTileTag(column, row + 1), engine::Vec2(at.x, at.y + size.height));
    else if (e.bottom >= 0.0f && m_moveY >= 0.0f)
        addTile(getTileTag(column, row - 1), engine::Vec2(at.x, at.y - size.height));
    if (e.left >= 0.0f && m_moveX >= 0.0f)
        addTile(getTileTag(column - 1, row), engine::Vec2(at.x - size.width, at.y));
    else if (m_moveX < 0.0f && e.right <= m_tileArea.width)
        addTile(getTileTag(column + 1, row), engine::Vec2(at.x + size.width, at.y));
}

void MoveTiledSprite::addTile(int tag, const engine::Vec2& position)
{
    // An occupied cell is left alone, so neighbours asked for on many frames are made once.
    if (getChildByTag(tag))
        return;
    engine::Sprite* tile = createTile();
    if (!tile)
        return;
    tile->setOpacity(static_cast<uint8_t>(static_cast<int>(m_tileOpacity)));
    tile->setTag(tag);
    tile->setPosition(position);
    addChild(tile);
}
