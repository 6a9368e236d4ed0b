#include <cstdio>

#include "app/version.hpp"

int main() {
    std::printf("brindlery %s\n", brindlery::app::kVersion);
    return 0;
}
