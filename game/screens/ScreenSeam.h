#pragma once

/// Base of a seam between a caller and the screens on stage: `get()` is the installed `T`, or else a default
/// `T` that asks the live screens (each one's `getInstance`). Tests install fakes. Main thread only.
template <class T> class ScreenSeam
{
public:
    /// The installed object, or the default that asks the live screens.
    static T* get()
    {
        static T liveScreens;
        return s_installed ? s_installed : &liveScreens;
    }
    /// Installs `seam` (not owned; null restores the default).
    static void set(T* seam) { s_installed = seam; }

private:
    static inline T* s_installed = nullptr;
};
