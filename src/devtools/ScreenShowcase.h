#pragma once
// Debug run mode for screenshots and layout checks: "--show-screen NAME" brings the
// first level to one screen without anyone playing. StartUI: the start screen as
// it opens; StoreUI: the store opened from it; GameUI: the race under way;
// ReviveUI: the offer after the player's first fall; BalanceUI: the result screen
// of a won level.
#include <string>

namespace isle {

class Engine;

// False (with a line on stderr) for a name that is not one of the five screens.
bool IsShowcaseScreen(const std::string& name);
// Drives the game towards the screen before every frame.
void InstallScreenShowcase(Engine& engine, const std::string& screen);

}  // namespace isle
