#pragma once

/// The game's two faces, by the names the resources give them: the generator writes them there, the table
/// check looks for them and the screens load them.
struct GameFonts
{
    static constexpr const char* kHeavy = "fonts/GameSans-Heavy.ttf";
    static constexpr const char* kMedium = "fonts/GameSans-Medium.ttf";
};
