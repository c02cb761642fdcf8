#pragma once

#include <cstdio>
#include <cstdlib>

// A property that does not hold is a finding: say which one, and abort so
// that the fuzzer keeps the input.
inline void check(bool holds, const char* property) {
    if (holds)
        return;
    std::fprintf(stderr, "Does not hold: %s\n", property);
    std::abort();
}
