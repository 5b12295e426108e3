#pragma once
// A headline figure of a benchmark next to its anchor, as one line that bench/run-all.sh
// collects into the project's report:
//   @figure area|what|ours|unit|anchor|anchor value|higher or lower (which is better)
// Benchmarks print their full tables as before; these lines only pick the figures a
// reader compares first.
#include <cstdio>

inline void ReportFigure(const char* area, const char* what, double ours, const char* unit,
                         const char* anchor, double anchorValue, bool higherIsBetter) {
    std::printf("@figure %s|%s|%.3f|%s|%s|%.3f|%s\n", area, what, ours, unit, anchor, anchorValue,
                higherIsBetter ? "higher" : "lower");
}
