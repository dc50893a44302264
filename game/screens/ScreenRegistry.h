#pragma once

#include <functional>
#include <string>

namespace engine
{
class Scene;
}

/// Scenes by their screen's class name, so screens open each other by name and
/// a screen that is not built yet still has a stand-in to go to. Main thread only.
class ScreenRegistry
{
public:
    using Maker = std::function<engine::Scene*()>;

    /// Registers (or replaces) the maker of screen `name`; an empty maker removes it.
    static void add(const std::string& name, Maker maker);
    static bool has(const std::string& name);
    /// A new scene of screen `name` (autoreleased). A screen without a maker, or one
    /// whose maker fails, gives a placeholder: a plain scene whose layer is named `name`.
    static engine::Scene* createScene(const std::string& name);
    /// The placeholder of screen `name` (autoreleased), whether or not it has a maker.
    static engine::Scene* createPlaceholder(const std::string& name);
    /// Removes every maker (tests).
    static void clear();
};
