// SPDX-License-Identifier: MIT
#ifndef QUORVANE_BENCHCLOCK_H
#define QUORVANE_BENCHCLOCK_H

#include <cstdio>
#include <ctime>

// CLOCK_MONOTONIC in nanoseconds: one clock for the bench runner and its
// children, so a child's timestamps compare with the parent's.
inline long long monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// One line to the bench runner: "WHAT NANOSECONDS [COUNT [SINCE]]".
inline void reportLine(const char *what, long long nanoseconds, long long count = -1,
                       long long since = -1)
{
    if (since >= 0)
        std::printf("%s %lld %lld %lld\n", what, nanoseconds, count, since);
    else if (count >= 0)
        std::printf("%s %lld %lld\n", what, nanoseconds, count);
    else
        std::printf("%s %lld\n", what, nanoseconds);
    std::fflush(stdout);
}

#endif
