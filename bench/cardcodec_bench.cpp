// Speed of one card field of the interface file, read and written: the codec's paths
// against the general conversions beneath them, on node numbers (whole numbers below
// 160,000) and on coordinates (reals of -100 to 100), 4,096 distinct fields each.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/cards.h"

namespace {

enum Kind { kWhole, kFraction };

// The fixed seeds give the parse and format benchmarks the same numbers on each run. Whole values
// lie between 1 and 160000, which a float holds exactly, so the cast loses nothing.
std::vector<float> Values(Kind kind) {
  std::mt19937 rng(kind == kWhole ? 5 : 6);
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
  std::vector<float> v;
  for (int i = 0; i < 4096; ++i) {
    v.push_back(kind == kWhole ? static_cast<float>(rng() % 160000 + 1) : coordinate(rng));
  }
  return v;
}

// The general formatter writes the text for both parse benchmarks, so they read identical fields
// and differ only in the parser.
std::vector<std::string> Fields(Kind kind) {
  std::vector<std::string> fields;
  for (float v : Values(kind)) {
    char text[16];
    runtime::FormatCardFieldGeneral(v, text);
    // The length is passed explicitly, so the string takes all 16 characters and needs no
    // terminator.
    fields.emplace_back(text, sizeof text);
  }
  return fields;
}

template <bool kGeneral>
void BM_ParseField(benchmark::State& state) {
  const std::vector<std::string> fields = Fields(static_cast<Kind>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& f : fields) {
      float v = 0.0f;
      // Both the result and the parsed value are kept observable, or the compiler could drop work
      // whose output is not read.
      benchmark::DoNotOptimize(kGeneral ? runtime::ParseCardFieldGeneral(f, v) : runtime::ParseCardField(f, v));
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fields.size()));
}

template <bool kGeneral>
void BM_FormatField(benchmark::State& state) {
  const std::vector<float> values = Values(static_cast<Kind>(state.range(0)));
  char out[16];
  for (auto _ : state) {
    for (float v : values) {
      // kGeneral is known at compile time, so the test need not cost a branch in the timed loop.
      if (kGeneral) {
        runtime::FormatCardFieldGeneral(v, out);
      } else {
        runtime::FormatCardField(v, out);
      }
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

BENCHMARK(BM_ParseField<false>)->Arg(kWhole)->Arg(kFraction);
BENCHMARK(BM_ParseField<true>)->Arg(kWhole)->Arg(kFraction);
BENCHMARK(BM_FormatField<false>)->Arg(kWhole)->Arg(kFraction);
BENCHMARK(BM_FormatField<true>)->Arg(kWhole)->Arg(kFraction);

}  // namespace
