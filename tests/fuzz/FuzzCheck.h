#pragma once
// What a fuzz target does when an input breaks one of the properties it checks: says which and
// aborts, so that the fuzzer keeps the input (and a seed replay fails).

#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void violated(const char* property) {
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
}

}  // namespace fuzz
