#pragma once

#include <SDL.h>

namespace engine::detail
{

/// The SDL 2 entry points the window uses, from the library opened on first use. Linking SDL would load it,
/// and the display, input and sound libraries it needs, into every start of the game, headless ones too;
/// opened on demand, only a run that asks for a window pays for them.
struct SdlLibrary
{
    decltype(&::SDL_SetHint) setHint = nullptr;
    decltype(&::SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&::SDL_GetError) getError = nullptr;
    decltype(&::SDL_GetCurrentVideoDriver) getCurrentVideoDriver = nullptr;
    decltype(&::SDL_GetDisplayUsableBounds) getDisplayUsableBounds = nullptr;
    decltype(&::SDL_CreateWindow) createWindow = nullptr;
    decltype(&::SDL_DestroyWindow) destroyWindow = nullptr;
    decltype(&::SDL_GL_ResetAttributes) glResetAttributes = nullptr;
    decltype(&::SDL_GL_SetAttribute) glSetAttribute = nullptr;
    decltype(&::SDL_GL_CreateContext) glCreateContext = nullptr;
    decltype(&::SDL_GL_DeleteContext) glDeleteContext = nullptr;
    decltype(&::SDL_GL_MakeCurrent) glMakeCurrent = nullptr;
    decltype(&::SDL_GL_GetCurrentContext) glGetCurrentContext = nullptr;
    decltype(&::SDL_GL_GetProcAddress) glGetProcAddress = nullptr;
    decltype(&::SDL_GL_SetSwapInterval) glSetSwapInterval = nullptr;
    decltype(&::SDL_GL_SwapWindow) glSwapWindow = nullptr;
    decltype(&::SDL_GL_GetDrawableSize) glGetDrawableSize = nullptr;
    decltype(&::SDL_StartTextInput) startTextInput = nullptr;
    decltype(&::SDL_StopTextInput) stopTextInput = nullptr;
    decltype(&::SDL_PollEvent) pollEvent = nullptr;

    /// The library with all of the above, opened by the first call; null when it cannot be opened or lacks
    /// one of them (logged once). Stays open until the process ends. Any thread; the first call opens it.
    static const SdlLibrary* get();
};

} // namespace engine::detail
