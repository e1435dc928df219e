// Prints the console's output code page, which Wine's chcp does not show.
#include <windows.h>

#include <cstdio>

int main() { std::printf("output code page %u\n", GetConsoleOutputCP()); }
