#include "Bench.h"

#include <cstdio>

void benchBackup() { std::printf("not measured yet\n"); }
