#include <cstdio>
#include "platform/Engine.h"
int main() { isle::Engine e; e.RunFrames(3); std::puts("ok"); return 0; }
