#pragma once

namespace engine
{

/// When an instance of a `LiveInstance` class becomes the live one.
enum class LiveFrom
{
    Construction, ///< as it is constructed
    MakeLive,     ///< when `makeLive()` is called (e.g. once its set-up succeeded)
};

/// Base of a class with one live instance at a time that others look up: the newest instance made
/// live (see `LiveFrom`) is `getInstance()` until it is destroyed (an older one going first leaves
/// it in place). Main thread only.
template <class T, LiveFrom from = LiveFrom::Construction> class LiveInstance
{
public:
    /// The live instance, or null when none is.
    static T* getInstance() { return static_cast<T*>(s_live); }

    /// Makes this instance the live one.
    void makeLive() { s_live = this; }

    LiveInstance(const LiveInstance&) = delete;
    LiveInstance& operator=(const LiveInstance&) = delete;

protected:
    // Kept as the base pointer: while it is set and cleared, the `T` part is not alive yet or any more.
    LiveInstance()
    {
        if (from == LiveFrom::Construction)
            s_live = this;
    }
    ~LiveInstance()
    {
        if (s_live == this)
            s_live = nullptr;
    }

private:
    static inline LiveInstance* s_live = nullptr;
};

} // namespace engine
