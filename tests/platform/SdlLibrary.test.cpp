#include "engine/platform/sdl/SdlLibrary.h"

#include <gtest/gtest.h>

using engine::detail::SdlLibrary;

// Opened on demand, it is the same SDL a program that links it uses: one library, one state.
TEST(SdlLibrary, OpensTheSdlTheProcessLinks)
{
    const SdlLibrary* sdl = SdlLibrary::get();
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(SdlLibrary::get(), sdl);
    EXPECT_EQ(sdl->getError, &SDL_GetError);
    EXPECT_EQ(sdl->pollEvent, &SDL_PollEvent);
    EXPECT_EQ(sdl->glSwapWindow, &SDL_GL_SwapWindow);
    SDL_SetError("set through the linked library");
    EXPECT_STREQ(sdl->getError(), "set through the linked library");
}
