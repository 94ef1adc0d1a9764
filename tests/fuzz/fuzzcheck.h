// SPDX-License-Identifier: MIT
#ifndef QUORVANE_FUZZCHECK_H
#define QUORVANE_FUZZCHECK_H

#include <cstdio>
#include <cstdlib>

// A broken property is a crash, so libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

#endif
