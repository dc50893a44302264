/*
 * Opens the SDL 2 shared library at run time and binds each entry point that SdlLibrary holds, so
 * the window code can call SDL without linking it. The first call to get runs open once through a
 * function-local static, which C++ initialises only once even when threads race. Every later call
 * returns the same pointer. open fills one static SdlLibrary and returns it only when every bind
 * succeeded, otherwise null, so callers test get() once and can then call any member without
 * checking it.
 */
#include "engine/platform/sdl/SdlLibrary.h"

#include "engine/core/SharedLibrary.h"

namespace engine::detail
{

namespace
{

constexpr const char* kOwner = "SdlLibrary";

const SdlLibrary* open()
{
    void* handle = SharedLibrary::open(kOwner, "libSDL2-2.0.so.0");
    if (!handle)
        return nullptr;
    // Each bind passes the owner name and handle along, so a missing symbol is reported against
    // this library.
    const auto bind = [handle](const char* name, auto& entry)
    { return SharedLibrary::bind(kOwner, handle, name, entry); };
    static SdlLibrary library;
    // && stops at the first failed bind, so the members after it stay null; the whole result is
    // null then anyway.
    const bool complete =
        bind("SDL_SetHint", library.setHint) && bind("SDL_InitSubSystem", library.initSubSystem) &&
        bind("SDL_GetError", library.getError) && bind("SDL_GetCurrentVideoDriver", library.getCurrentVideoDriver) &&
        bind("SDL_GetDisplayUsableBounds", library.getDisplayUsableBounds) &&
        bind("SDL_CreateWindow", library.createWindow) && bind("SDL_DestroyWindow", library.destroyWindow) &&
        bind("SDL_GL_ResetAttributes", library.glResetAttributes) &&
        bind("SDL_GL_SetAttribute", library.glSetAttribute) && bind("SDL_GL_CreateContext", library.glCreateContext) &&
        bind("SDL_GL_DeleteContext", library.glDeleteContext) && bind("SDL_GL_MakeCurrent", library.glMakeCurrent) &&
        bind("SDL_GL_GetCurrentContext", library.glGetCurrentContext) &&
        bind("SDL_GL_GetProcAddress", library.glGetProcAddress) &&
        bind("SDL_GL_SetSwapInterval", library.glSetSwapInterval) && bind("SDL_GL_SwapWindow", library.glSwapWindow) &&
        bind("SDL_GL_GetDrawableSize", library.glGetDrawableSize) &&
        bind("SDL_StartTextInput", library.startTextInput) && bind("SDL_StopTextInput", library.stopTextInput) &&
        bind("SDL_PollEvent", library.pollEvent);
    // Kept open even when incomplete: nothing bound from it is called then, and closing could unload
    // a library the process linked itself.
    return complete ? &library : nullptr;
}

} // namespace

const SdlLibrary* SdlLibrary::get()
{
    // The static makes open run only on the first call, so a failed open is not retried and stays
    // null for the rest of the process.
    static const SdlLibrary* const library = open();
    return library;
}

} // namespace engine::detail
