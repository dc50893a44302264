#include "game/screens/GameScreens.h"

#include "game/screens/ScreenRegistry.h"

// One line per screen, kept in name order.
void registerGameScreens() {}
