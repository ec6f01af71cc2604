// Runs the microbenchmarks; the exit status is 1 when a benchmark's output check failed.

#include <benchmark/benchmark.h>

#include "check.hpp"

namespace monops::bench {

namespace {
bool failed = false;
}  // namespace

void fail_check(benchmark::State& state, const char* reason) {
  failed = true;
  state.SkipWithError(reason);
}

bool any_check_failed() { return failed; }

}  // namespace monops::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return monops::bench::any_check_failed() ? 1 : 0;
}
