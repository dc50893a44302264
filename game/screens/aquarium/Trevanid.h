#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/core/Vec2.h"

namespace engine
{
class Node;
class Sprite;
} // namespace engine

/// One creature in an aquarium tank: its sprite on a tank layer and its two state maps.
///
/// Growing creatures come from a row of the growth table ("TrevanidInfo"); catchable creatures only from a
/// catchable-creature number. The entity runs no timers of its own; the aquarium reads and writes its maps.
///
/// Ownership: the creator holds `new Trevanid()` in `engine::RefPtr<Trevanid>::adopt`; the init call makes
/// the entity its sprite's user object (which retains it), so once the creator's handle goes the entity
/// lives exactly as long as its sprite. Any sprite reaches its creature through `getUserObject()`.
///
/// Map values the entity writes are texts: "%d" integers, "houchi_time" the 64-bit wall-clock second
/// (`TrevanidStateRecord::now`). A missing image gives an empty 48-point sprite (logged) so the creature
/// and its maps survive. Main thread only.
class Trevanid : public engine::Ref
{
public:
    /// Side of the empty sprite that stands in for a missing creature image.
    static constexpr float kMissingImageSize = 48.0f;
    /// Scale of catchable creatures.
    static constexpr float kBigScale = 0.4f;
    /// Most candidate spots a free-spot search draws before it takes the last one.
    static constexpr int kMaxSpotDraws = 64;

    Trevanid();
    ~Trevanid() override;

    virtual int getID() const { return m_id; }
    virtual void setID(int id) { m_id = id; }
    virtual int getNextID() const { return m_nextId; }
    virtual void setNextID(int id) { m_nextId = id; }
    virtual bool getDoneFlg() const { return m_doneFlg; }
    virtual void setDoneFlg(bool done) { m_doneFlg = done; }
    virtual int getKona() const { return m_kona; }
    virtual void setKona(int kona) { m_kona = kona; }
    virtual engine::ValueMap getMapInfo() const { return m_mapInfo; }
    virtual void setMapInfo(const engine::ValueMap& map);
    virtual engine::ValueMap getMapKeizokuInfo() const { return m_mapKeizokuInfo; }
    virtual void setMapKeizokuInfo(const engine::ValueMap& map);
    virtual bool getBigFlg() const { return m_bigFlg; }
    virtual void setBigFlg(bool big) { m_bigFlg = big; }
    /// Not retained: the sprite owns the entity.
    virtual engine::Sprite* getSprite() const { return m_sprite; }
    virtual void setSprite(engine::Sprite* sprite) { m_sprite = sprite; }

    /// A growing creature from the growth-table row of `id`, or from `infoMap` when it is not empty.
    /// `position` exactly (0, 0) means "place yourself" (random, or the centre during a tutorial step).
    Trevanid* initTrevanid(engine::Node* layer, int id, int kona, const engine::ValueMap& carriedMap,
                           const engine::ValueMap& infoMap, const engine::Vec2& position);
    /// A growing creature rebuilt from saved maps ("id" and "kona" read from `infoMap`).
    Trevanid* initFromSaveData(engine::Node* layer, const engine::ValueMap& infoMap,
                               const engine::ValueMap& carriedMap);
    /// A catchable creature from the save: image "big/cb_1%02d.png", catchable at once, placed at random.
    Trevanid* initTrevanidBig(engine::Node* layer, int id);
    /// A catchable creature just released at `start`: jumps to a free spot and becomes catchable on landing.
    /// The spot is drawn from `area` (centres) when one is given, else from `catchableArea`.
    Trevanid* initTrevanidLast(engine::Node* layer, int id, const engine::Vec2& start,
                               const engine::Rect* area = nullptr);
    /// Moves the creature to `position` and starts its bobbing again from there (the path is built from the
    /// place it bobs around).
    void placeAt(const engine::Vec2& position);
    /// One pulse of the final-stage overlay; repeats itself until the done flag is set.
    void strongTrevanid();

    /// The centres a catchable creature of sprite content size `size` is placed among on this window.
    static engine::Rect catchableArea(const engine::Size& size);

    /// The entity carried by `node`, or null.
    static Trevanid* fromNode(engine::Node* node);

private:
    engine::Sprite* makeSprite(const std::string& name, bool frame);
    void runBobbing();
    void runBobbingAfterJump();

    int m_id = 0;
    int m_nextId = -1;
    bool m_doneFlg = false;
    int m_kona = 0;
    engine::ValueMap m_mapInfo;
    engine::ValueMap m_mapKeizokuInfo;
    bool m_bigFlg = false;
    engine::Sprite* m_sprite = nullptr;
    engine::Node* m_layer = nullptr;
    bool m_hasImage = false;
};
