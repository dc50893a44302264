#pragma once

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/actions/ActionManager.h"

#include "scene/SceneFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace test
{

/// An interval action that records every progress it is given and can run a
/// function from inside its step.
class ProbeAction : public engine::ActionInterval
{
public:
    static ProbeAction* create(float duration, std::vector<float>* updates = nullptr)
    {
        auto* action = new ProbeAction();
        action->initWithDuration(duration);
        action->m_updates = updates;
        action->autorelease();
        return action;
    }

    ProbeAction* clone() const override { return create(m_duration, m_updates); }
    ProbeAction* reverse() const override { return create(m_duration, m_updates); }
    void step(float dt) override
    {
        steps++;
        engine::ActionInterval::step(dt);
        if (onStep)
            onStep(this);
    }
    void update(float t) override
    {
        lastUpdate = t;
        if (m_updates)
            m_updates->push_back(t);
    }
    void stop() override
    {
        stops++;
        engine::ActionInterval::stop();
    }

    std::function<void(ProbeAction*)> onStep;
    int steps = 0;
    int stops = 0;
    float lastUpdate = -1.0f;

private:
    std::vector<float>* m_updates = nullptr;
};

/// A node that reports its destruction.
class ProbeNode : public engine::Node
{
public:
    static ProbeNode* create(bool* destroyed = nullptr)
    {
        auto* node = new ProbeNode();
        node->m_destroyed = destroyed;
        node->autorelease();
        return node;
    }
    ~ProbeNode() override
    {
        if (onDestroy)
            onDestroy();
        if (m_destroyed)
            *m_destroyed = true;
    }

    std::function<void()> onDestroy;

private:
    bool* m_destroyed = nullptr;
};

/// A Director for the nodes and a private ActionManager stepped by hand with
/// a fixed dt.
class ActionFixture : public SceneFixture
{
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override
    {
        SceneFixture::SetUp();
        manager = engine::RefPtr<engine::ActionManager>::adopt(new engine::ActionManager());
    }
    void TearDown() override
    {
        // Entries retain their nodes and nodes retain the manager: break the
        // cycle for every node the test left running.
        for (const auto& node : m_nodes)
            manager->removeAllActionsFromTarget(node.get());
        m_nodes.clear();
        manager = nullptr;
        drainPool();
        SceneFixture::TearDown();
    }

    /// A node using `manager`, kept until the end of the test.
    engine::Node* makeNode()
    {
        engine::Node* node = engine::Node::create();
        node->setActionManager(manager.get());
        m_nodes.emplace_back(node);
        return node;
    }
    void run(engine::Action* action, engine::Node* node, bool paused = false)
    {
        manager->addAction(action, node, paused);
    }
    void tick(float dt = kDt) { manager->update(dt); }
    void ticks(int count, float dt = kDt)
    {
        for (int i = 0; i < count; ++i)
            manager->update(dt);
    }
    /// Releases what `create` autoreleased, as the end of a frame does.
    static void drainPool() { engine::PoolManager::getInstance()->getCurrentPool()->clear(); }

    engine::RefPtr<engine::ActionManager> manager;

private:
    std::vector<engine::RefPtr<engine::Node>> m_nodes;
};

} // namespace test
