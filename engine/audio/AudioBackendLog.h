#pragma once

namespace engine::experimental
{

/// Sends what ALSA and OpenAL Soft would print on stderr to the engine's log
/// at debug level: a machine without a sound card makes both libraries
/// report every failed probe, and that is no news to the player.
class AudioBackendLog
{
public:
    /// Takes over both libraries' messages. Call before the first OpenAL call
    /// of the process (OpenAL Soft picks its log file then) and before other
    /// threads run (it sets an environment variable). Once per process;
    /// a log file the user chose with ALSOFT_LOGFILE is kept.
    static void install();

    /// Moves what OpenAL Soft wrote since the last call into the log.
    /// Engine thread.
    static void drain();
};

} // namespace engine::experimental
