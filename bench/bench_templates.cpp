#include "Bench.h"

#include <cstdio>

void benchTemplates() { std::printf("not measured yet\n"); }
