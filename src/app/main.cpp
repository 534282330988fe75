/*
 * Prints the program's name and version, then returns success.
 */
#include <cstdio>

int main() {
    std::printf("zelk-drift %s\n", ZELK_VERSION);
    return 0;
}
