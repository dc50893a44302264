#include "engine/platform/sdl/SdlLibrary.h"

#include "engine/core/Log.h"

#include <dlfcn.h> // Required for: dlopen(), dlsym(), dlerror()

namespace engine::detail
{

namespace
{

template <typename Function> bool bind(void* handle, const char* name, Function& entry)
{
    entry = reinterpret_cast<Function>(dlsym(handle, name));
    if (!entry)
        logWarning("SdlLibrary: SDL 2 has no %s", name);
    return entry != nullptr;
}

const SdlLibrary* open()
{
    // The run-time name: the unversioned one comes only with the development files.
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* error = dlerror();
        logWarning("SdlLibrary: cannot open SDL 2: %s", error ? error : "unknown error");
        return nullptr;
    }
    static SdlLibrary library;
    const bool complete =
        bind(handle, "SDL_SetHint", library.setHint) && bind(handle, "SDL_InitSubSystem", library.initSubSystem) &&
        bind(handle, "SDL_GetError", library.getError) &&
        bind(handle, "SDL_GetCurrentVideoDriver", library.getCurrentVideoDriver) &&
        bind(handle, "SDL_GetDisplayUsableBounds", library.getDisplayUsableBounds) &&
        bind(handle, "SDL_CreateWindow", library.createWindow) &&
        bind(handle, "SDL_DestroyWindow", library.destroyWindow) &&
        bind(handle, "SDL_GL_ResetAttributes", library.glResetAttributes) &&
        bind(handle, "SDL_GL_SetAttribute", library.glSetAttribute) &&
        bind(handle, "SDL_GL_CreateContext", library.glCreateContext) &&
        bind(handle, "SDL_GL_DeleteContext", library.glDeleteContext) &&
        bind(handle, "SDL_GL_MakeCurrent", library.glMakeCurrent) &&
        bind(handle, "SDL_GL_GetCurrentContext", library.glGetCurrentContext) &&
        bind(handle, "SDL_GL_GetProcAddress", library.glGetProcAddress) &&
        bind(handle, "SDL_GL_SetSwapInterval", library.glSetSwapInterval) &&
        bind(handle, "SDL_GL_SwapWindow", library.glSwapWindow) &&
        bind(handle, "SDL_GL_GetDrawableSize", library.glGetDrawableSize) &&
        bind(handle, "SDL_StartTextInput", library.startTextInput) &&
        bind(handle, "SDL_StopTextInput", library.stopTextInput) && bind(handle, "SDL_PollEvent", library.pollEvent);
    // Kept open even when incomplete: nothing bound from it is called then, and closing could unload
    // a library the process linked itself.
    return complete ? &library : nullptr;
}

} // namespace

const SdlLibrary* SdlLibrary::get()
{
    static const SdlLibrary* const library = open();
    return library;
}

} // namespace engine::detail
