#pragma once

namespace engine
{

class Ref;

/// Holds the registered script engine. No script engine is ever registered in
/// this system; the hooks answer as "none registered".
class ScriptEngineManager
{
public:
    /// Called by every Ref destructor; drops a script counterpart when one exists.
    static void onRefDestroyed(Ref* object);
    static void destroyInstance();
};

} // namespace engine
