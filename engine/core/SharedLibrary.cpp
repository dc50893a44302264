/*
 * Wraps dlopen and dlsym so that each failure logs a warning naming the caller's owner and yields
 * null.
 */
#include "engine/core/SharedLibrary.h"

#include "engine/core/Log.h"

#include <dlfcn.h> // Required for: dlopen(), dlsym(), dlerror()

namespace engine
{

void* SharedLibrary::open(const char* owner, const char* fileName)
{
    // RTLD_NOW resolves every symbol at open time, so a missing dependency fails here.
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* error = dlerror();
        logWarning("%s: cannot open %s: %s", owner, fileName, error ? error : "unknown error");
    }
    return handle;
}

void* SharedLibrary::symbol(const char* owner, void* handle, const char* name)
{
    void* entry = dlsym(handle, name);
    if (!entry)
        logWarning("%s: the library has no %s", owner, name);
    return entry;
}

} // namespace engine
