// Placeholder entry until the desktop shell lands: the headless runner covers the commands.
#include <cstdio>

int main() {
    std::fprintf(stderr, "parvel2: the desktop shell is not built yet; use parvel2-invoke\n");
    return 1;
}
