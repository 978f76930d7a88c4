// The player's start-up as a whole process, in one run:
//   PlayerToRunGame   kavra-player on the demo application in Local mode, from the spawn to the line of the
//                     game's RunGame on its standard output (then the process is ended)
//   PlayerBadCommand  the baseline: the same binary spawned with a bad command line, to its exit (loading the
//                     program and its libraries, nothing of the host started)
// Repeated and interleaved; the figure is the median start-up time (target: at most 25 ms).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/figure.h"
#include "bench/interleaved.h"

extern char** environ;

namespace {

constexpr int kWaitMs = 10000;  // a start-up that takes longer fails the run instead of hanging it

// Spawns the player with `args`, its standard output on a pipe and its standard error dropped. Returns the
// seconds until `line` appeared on its output (empty `line`: until it exited), or a negative number when it
// did not come within the wait. The process is gone on return.
double TimePlayer(const std::vector<std::string>& args, const std::string& line) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  std::string player = KAVRA_PLAYER;
  argv.push_back(player.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, player.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return -1;
  }
  double seconds = -1;
  std::string seen;
  for (;;) {
    const auto waited = std::chrono::steady_clock::now() - start;
    const int left = kWaitMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
    pollfd ready{out[0], POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, left) <= 0) break;
    char chunk[4096];
    const ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n <= 0) {  // the output closed: the process ended
      if (line.empty()) seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      break;
    }
    seen.append(chunk, static_cast<std::size_t>(n));
    if (!line.empty() && seen.find(line) != std::string::npos) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      break;
    }
  }
  close(out[0]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return seconds;
}

void Run(benchmark::State& state, const std::vector<std::string>& args, const std::string& line) {
  for (auto _ : state) {
    const double seconds = TimePlayer(args, line);
    if (seconds < 0) {
      state.SkipWithError("the player did not get there within the wait");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_PlayerToRunGame(benchmark::State& state) {
  Run(state, {KAVRA_DEMO_APP, "--mode", "Local", "--frames", "100000"}, "RunGame");
}
void BM_PlayerBadCommand(benchmark::State& state) { Run(state, {"--frames", "-1"}, ""); }

#define KAVRA_BENCH(call) \
  call->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)
KAVRA_BENCH(BENCHMARK(BM_PlayerToRunGame));
KAVRA_BENCH(BENCHMARK(BM_PlayerBadCommand));

}  // namespace

int main(int argc, char** argv) {
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  KavraBench::FigureCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  const double runGame = collector.MedianNs("BM_PlayerToRunGame"), bare = collector.MedianNs("BM_PlayerBadCommand");
  if (runGame > 0 && bare > 0)
    KavraBench::PrintFigure("player start to the RunGame line, Local mode, whole process", runGame / 1e6, bare / 1e6,
                            "ms", KavraBench::Target::ValueAtMost(25));
  return 0;
}
