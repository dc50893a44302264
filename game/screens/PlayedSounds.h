#pragma once

#include <functional>
#include <string>

/// Reports each effect and voice the game starts, by name and volume, to one
/// listener (scripted plays check what was heard). No listener, no cost.
/// Main thread only.
class PlayedSounds
{
public:
    using Listener = std::function<void(const std::string& name, float volume)>;

    /// Replaces the listener; an empty one stops the reports.
    static void setListener(Listener listener);
    static void notify(const std::string& name, float volume);
};
