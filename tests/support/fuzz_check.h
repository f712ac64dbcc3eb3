#pragma once
// An invariant of a fuzz target: names the broken one before the fuzzer's
// crash report.

#include <cstdio>
#include <cstdlib>

#define Check(condition)                                                                     \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "invariant broken at line %d: %s\n", __LINE__, #condition); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)
