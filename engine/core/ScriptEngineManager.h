#pragma once

#include <cstdint>

namespace engine
{

class Node;
class Ref;

/// Kinds of event sent to a script engine.
enum class ScriptEventType : int32_t
{
    Node = 0,          // data: BasicScriptData {node, pointer to the action number}
    Schedule = 3,      // data: SchedulerScriptData {handler, delta time}
    Accelerometer = 7, // data: BasicScriptData {layer, acceleration}
    Component = 10,    // data: BasicScriptData {component, pointer to a ComponentScriptAction}
};

/// Action numbers of component events.
enum class ComponentScriptAction : int32_t
{
    Enter = 0,
    Exit = 1,
    Add = 2,
    Remove = 3,
    Update = 4,
};

struct BasicScriptData
{
    void* nativeObject;
    void* value;
};

struct SchedulerScriptData
{
    int32_t handler;
    float elapse;
};

struct ScriptEvent
{
    ScriptEventType type;
    void* data;
};

/// A script engine as the engine calls it. No implementation exists in this system.
class ScriptEngineProtocol
{
public:
    virtual ~ScriptEngineProtocol() = default;

    /// 1 or 2: the two hook styles of nodes and components. 0 stands for "no engine"
    /// wherever a type is recorded.
    virtual int getScriptType() const = 0;
    /// Drops the script counterpart of an object being destroyed.
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    /// Drops a script function registered as a handler.
    virtual void removeScriptHandler(int handler) = 0;
    /// Non-zero when the engine handled the event.
    virtual int sendEvent(ScriptEvent* event) = 0;
    virtual bool isCalledFromScript() const = 0;
    virtual void setCalledFromScript(bool calledFromScript) = 0;
};

/// Holds the registered script engine. No script engine is ever registered in this
/// system: every recorded script type is 0 and no hook reaches an engine.
///
/// Engine thread only; created on first use without a lock.
class ScriptEngineManager
{
public:
    /// The manager, created on first use. Null only when it cannot be allocated.
    static ScriptEngineManager* getInstance();
    /// Deletes the registered engine (if any) and the manager; nothing when there is
    /// no manager.
    static void destroyInstance();

    /// Called by every Ref destructor: asks the engine to drop the object's script
    /// counterpart when the object has a script id, or when the engine is of type 2.
    /// Never creates the manager.
    static void onRefDestroyed(Ref* object);

    ScriptEngineProtocol* getScriptEngine() const { return m_engine; }
    /// The registered engine's script type, 0 without one.
    int getScriptType() const;

    // Node hooks, used only for nodes whose recorded script type is 1 or 2. Without a
    // registered engine they do nothing and return false.

    /// If the engine reports a call from script, clears that flag and returns false;
    /// otherwise sends a node event and returns whether it was handled.
    bool sendNodeEventOrClearCalledFromScript(Node* node, int action);
    /// False when the engine reports a call from script; otherwise sends a node event
    /// and returns whether it was handled.
    bool sendNodeEventIfNotCalledFromScript(Node* node, int action);
    /// Sends a node event unconditionally.
    void sendNodeEvent(Node* node, int action);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();
    ScriptEngineManager(const ScriptEngineManager&) = delete;
    ScriptEngineManager& operator=(const ScriptEngineManager&) = delete;

    int sendEventTo(Node* node, int action);

    ScriptEngineProtocol* m_engine = nullptr;
};

} // namespace engine
