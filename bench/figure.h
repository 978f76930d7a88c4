#pragma once
// The figures a benchmark reports against its baseline, one machine-readable line each, which
// scripts/bench.sh gathers into its table:
//   figure<TAB>name<TAB>value<TAB>baseline<TAB>ratio<TAB>target<TAB>met
// Times and rates are medians over the repetitions of the run (the "median" aggregate when the benchmark
// reports aggregates only, else the median of its repetitions), so one slow repetition caused by load from
// elsewhere on the machine does not move a figure.

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace KavraBench {

// 0 for no values.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Which number of a figure its target bounds, and in which direction.
struct Target {
  enum class Of { None, Ratio, Value } of = Of::None;
  bool atMost = true;
  double bound = 0;

  static Target None() { return {}; }
  static Target RatioAtMost(double bound) { return {Of::Ratio, true, bound}; }
  static Target RatioAtLeast(double bound) { return {Of::Ratio, false, bound}; }
  static Target ValueAtMost(double bound) { return {Of::Value, true, bound}; }
};

// `unit` is printed after the value and the baseline ("ns", "MB/s", "ms"); ratio is value / baseline.
inline void PrintFigure(const std::string& name, double value, double baseline, const char* unit, Target target) {
  const double ratio = baseline > 0 ? value / baseline : 0;
  std::string bound = "-", met = "-";
  if (target.of != Target::Of::None) {
    const double checked = target.of == Target::Of::Ratio ? ratio : value;
    char text[64];
    std::snprintf(text, sizeof text, "%s %s%g%s", target.of == Target::Of::Ratio ? "ratio" : "value",
                  target.atMost ? "<= " : ">= ", target.bound,
                  target.of == Target::Of::Value ? (std::string(" ") + unit).c_str() : "");
    bound = text;
    met = (target.atMost ? checked <= target.bound : checked >= target.bound) ? "met" : "NOT met";
  }
  std::printf("figure\t%s\t%.4g %s\t%.4g %s\t%.3f\t%s\t%s\n", name.c_str(), value, unit, baseline, unit, ratio,
              bound.c_str(), met.c_str());
  std::fflush(stdout);
}

// A console reporter that also keeps, per benchmark name, the median real time (ns) and the median of each
// counter.
class FigureCollector : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: the figure lines must start their lines in a log.
  FigureCollector() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = Name(run);
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      Samples& samples = median ? medians_[name] : repetitions_[name];
      samples.ns.push_back(run.GetAdjustedRealTime() * NsPer(run.time_unit));
      for (const auto& [counter, value] : run.counters) samples.counters[counter].push_back(value.value);
    }
  }

  // 0 when the benchmark did not run.
  double MedianNs(const std::string& name) const {
    const Samples* samples = Find(name);
    return samples ? Median(samples->ns) : 0;
  }
  double MedianCounter(const std::string& name, const std::string& counter) const {
    const Samples* samples = Find(name);
    if (!samples) return 0;
    const auto it = samples->counters.find(counter);
    return it == samples->counters.end() ? 0 : Median(it->second);
  }

 private:
  struct Samples {
    std::vector<double> ns;
    std::map<std::string, std::vector<double>> counters;
  };

  // The function name with its arguments ("BM_Chunks/4096"), without the run's options.
  static std::string Name(const Run& run) {
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
    return name;
  }
  static double NsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
  const Samples* Find(const std::string& name) const {
    if (auto it = medians_.find(name); it != medians_.end()) return &it->second;
    if (auto it = repetitions_.find(name); it != repetitions_.end()) return &it->second;
    return nullptr;
  }

  std::map<std::string, Samples> medians_, repetitions_;
};

}  // namespace KavraBench
