#pragma once
// Benchmarks that compare against a baseline run their repetitions interleaved, so load from elsewhere on the
// machine weighs on the measured code and on its baseline alike. A later flag of the caller still wins.

#include <vector>

#include <benchmark/benchmark.h>

namespace KavraBench {

// benchmark::Initialize with random interleaving switched on; false when the command line has flags the
// library does not know (they are reported).
inline bool InitializeInterleaved(int argc, char** argv) {
  static std::vector<char*> args;
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.assign(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace KavraBench
