#pragma once

/// Registers every screen the game has with `ScreenRegistry`. Called once at launch.
void registerGameScreens();
