#include <cstdio>
int main() {
    std::puts("dotpath: the game window is not wired up yet");
    return 0;
}
