// The level checker lives in the program (src/app), not in a library; this test
// program compiles its two source files in so the tests can call it directly.
#include "../../src/app/GameSetup.cpp"
#include "../../src/app/LevelChecker.cpp"
