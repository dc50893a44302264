#pragma once

namespace engine
{

/// Ends a two-phase `create`: `made` is autoreleased and returned when it was allocated and
/// `initialised`, otherwise deleted and null. Call as
/// `return finishCreate(made, made && made->init(...));` after `new (std::nothrow) T(...)`, which
/// keeps the constructor as private as the class wants.
template <class T> T* finishCreate(T* made, bool initialised)
{
    if (made && initialised)
    {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

/// `finishCreate` for a fresh object and the init step `init(made)`; `init` is not called when the
/// allocation failed.
template <class T, class Init> T* finishCreate(T* made, Init&& init)
{
    return finishCreate(made, made && init(made));
}

} // namespace engine
