// Command line -> machine -> the game. (The backends are being written; for now this only parses.)
#include <cstdio>

int main() {
    std::fprintf(stderr, "zulan: no machine backend yet\n");
    return 1;
}
