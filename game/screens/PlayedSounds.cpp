/*
 * Keeps one shared listener, created on first use; notify passes each sound's name and volume to
 * it, or does nothing without one.
 */
#include "game/screens/PlayedSounds.h"

namespace
{
PlayedSounds::Listener& listener()
{
    static PlayedSounds::Listener s_listener;
    return s_listener;
}
} // namespace

void PlayedSounds::setListener(Listener newListener)
{
    listener() = std::move(newListener);
}

void PlayedSounds::notify(const std::string& name, float volume)
{
    if (listener())
        listener()(name, volume);
}
