#include "Bench.h"

#include <cstdio>

void benchReports() { std::printf("not measured yet\n"); }
