#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine
{

/// Where a purge runs in the Director's reset. Stages run in this order;
/// purges of one stage in the order they were registered.
enum class TeardownStage
{
    /// Worker threads stop before anything their tasks use goes away (run
    /// before the scenes are torn down).
    WORKERS,
    /// Bitmap-font cache, then the FreeType handle.
    TEXT,
    /// Widget-level caches.
    UI,
    /// Animations, then sprite frames (which hold textures).
    ANIMATIONS,
    SPRITE_FRAMES,
    /// GL programs, then the program states that hold them.
    PROGRAMS,
    PROGRAM_STATES,
    /// Sound and HTTP clients.
    AUDIO,
    NETWORK,
    /// File utilities, then the settings file written through them.
    FILES,
    SETTINGS,
    /// The GL state cache, then the default render-state block.
    GL_STATE,
    RENDER_STATE,
    /// Log-once keys: a new run warns again.
    DIAGNOSTICS,
};

/// One ordered list of the process-wide tear-downs the Director's reset runs.
///
/// Each library registers the purge of its own caches when it starts: the
/// Director registers the core, renderer and scene ones when it is built,
/// the text library from `installTextServices`, and UI, audio and network
/// from their own start-up. Registrations outlive a reset, so a library
/// registers once per process; registering a name again replaces the
/// earlier purge in place. Any thread may register; `run` calls the purges on
/// the caller's thread, outside the registry's lock, so a purge may register.
class TeardownRegistry
{
public:
    /// Registers `purge` under `name` at `stage` (null removes the name).
    static void add(TeardownStage stage, const std::string& name, std::function<void()> purge);
    static void remove(const std::string& name);
    /// Runs every purge whose stage lies in [first, last], in order.
    static void run(TeardownStage first, TeardownStage last);
    /// Names of the registered purges, in the order `run` calls them.
    static std::vector<std::string> getOrder();
};

} // namespace engine
