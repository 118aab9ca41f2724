#include "bench/benchtools.h"

#include <cstdio>

int BenchFail(const QString& message)
{
    std::fprintf(stderr, "vardomel-bench: %s\n", qPrintable(message));
    return 1;
}

void PrintRatio(const char* label, double measured, double baseline, double target,
                const char* unit)
{
    const double ratio = measured / baseline;
    std::printf("%-58s %10.3f %s vs %10.3f %s  ratio %5.2f (target <= %.1f) %s\n", label, measured,
                unit, baseline, unit, ratio, target, ratio <= target ? "ok" : "OVER");
}
