#pragma once

// Each benchmark checks its output once before it measures. A failed check skips that
// benchmark with the reason and makes the whole run end with status 1.

#include <benchmark/benchmark.h>

namespace monops::bench {

void fail_check(benchmark::State& state, const char* reason);
bool any_check_failed();

}  // namespace monops::bench
