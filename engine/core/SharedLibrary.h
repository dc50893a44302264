#pragma once

namespace engine
{

/// Opening a system library at run time instead of linking it, for libraries that pull in many others and
/// that a start does not always need. Failures are logged once, as warnings naming `owner`.
class SharedLibrary
{
public:
    /// The library by its run-time name (the versioned one: the unversioned name comes only with the
    /// development files), or null. Libraries opened here stay open until the process ends.
    static void* open(const char* owner, const char* fileName);

    /// Sets `entry` to the library's symbol `name`; false (and logged) when the library lacks it.
    template <typename Function> static bool bind(const char* owner, void* handle, const char* name, Function& entry)
    {
        entry = reinterpret_cast<Function>(symbol(owner, handle, name));
        return entry != nullptr;
    }

private:
    static void* symbol(const char* owner, void* handle, const char* name);
};

} // namespace engine
