#pragma once

#include "engine/core/Ref.h"

#include <string>

namespace engine
{
class Node;
class Sprite;
} // namespace engine

/// The heroine's full-figure sprite, hanging from the top centre of the window, with her costume changes and
/// her two small reactions. Made by `create`; an owner keeping it past the frame holds it in a RefPtr. The
/// sprite belongs to the parent given to `init`.
class Girl : public engine::Ref
{
public:
    /// Autoreleased; null only when the allocation fails.
    static Girl* create();
    ~Girl() override;

    virtual int getReserveInt() const { return m_reserveInt; }
    virtual void setReserveInt(int value) { m_reserveInt = value; }
    virtual engine::Sprite* getSprite() const { return m_sprite; }
    virtual void setSprite(engine::Sprite* sprite) { m_sprite = sprite; }

    /// Adds the saved costume's sprite to `parent` at the standard spot; returns this.
    Girl* init(engine::Node* parent);
    /// Shows the image "NAME.png" at the size of the current one.
    void setChara(const std::string& name);
    /// 1: a dip, 2: a hop, after `delay` seconds, each from the standard spot; other types do nothing.
    void charaAction(int type, float delay);
    /// Stops the sprite's actions and puts it back at the standard spot.
    void resetPosition();

private:
    Girl() = default;

    int m_reserveInt = 0;
    engine::Sprite* m_sprite = nullptr; // owned by its parent
};
