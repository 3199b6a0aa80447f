#include "Bench.h"

#include <cstdio>

void benchCore() {
    std::printf("not measured yet\n");
}
