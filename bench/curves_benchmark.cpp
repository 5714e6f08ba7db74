// curves_benchmark: the pair fit of curve fitting on its own, the kernel that
// every window step of every pass calls, for the three kinds of pair the
// passes meet: two pixel steps, a step and a curve, two curves.
#include <benchmark/benchmark.h>

#include "outline/cubics.hpp"
#include "outline/straights.hpp"
#include "trace/curves.hpp"

namespace {

void Fit(benchmark::State& state, lines::Segment first, lines::Segment second) {
  const vectors::Vector start{0, 0};
  for (auto _ : state) {
    curves::Fit_Result fit = curves::Fit_Pair(start, first, second);
    benchmark::DoNotOptimize(fit);
  }
}

void Straight_Straight(benchmark::State& state) {
  Fit(state, straights::New_Straight({1, 0.5}), straights::New_Straight({1.5, 1.5}));
}

void Straight_Cubic(benchmark::State& state) {
  Fit(state, straights::New_Straight({1, 0.5}), cubics::New_Cubic({4, 3}, {2, 1}, {3, 2}));
}

void Cubic_Cubic(benchmark::State& state) {
  Fit(state, cubics::New_Cubic({3, 1}, {1, 0}, {2, 0.2}), cubics::New_Cubic({5, 4}, {4, 1.8}, {4.8, 2.6}));
}

}  // namespace

BENCHMARK(Straight_Straight);
BENCHMARK(Straight_Cubic);
BENCHMARK(Cubic_Cubic);
BENCHMARK_MAIN();
