#pragma once

namespace engine
{

/// Base of a class with one live instance at a time that others look up: the newest constructed
/// instance is `getInstance()` until it is destroyed (an older one going first leaves it in
/// place). Main thread only.
template <class T> class LiveInstance
{
public:
    /// The live instance, or null when none is.
    static T* getInstance() { return static_cast<T*>(s_live); }

    LiveInstance(const LiveInstance&) = delete;
    LiveInstance& operator=(const LiveInstance&) = delete;

protected:
    // Kept as the base pointer: while it is set and cleared, the `T` part is not alive yet or any more.
    LiveInstance() { s_live = this; }
    ~LiveInstance()
    {
        if (s_live == this)
            s_live = nullptr;
    }

private:
    static inline LiveInstance* s_live = nullptr;
};

} // namespace engine
