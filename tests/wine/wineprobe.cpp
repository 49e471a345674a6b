// Prints one known line; see tests/wine/CMakeLists.txt.
#include <cstdio>

int main()
{
    std::printf("wineprobe: running as %d-bit Windows program\n", static_cast<int>(sizeof(void *) * 8));
    return 0;
}
