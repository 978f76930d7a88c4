// Packets per second through the event socket's codec, against npm socket.io-parser (with engine.io-parser
// for the transport digit) on the same table of typical packets in the same run. The baseline runs in node:
// each of its iterations is one node process that times its own loops, reported as manual time. Prints the
// figures (ours against the baseline) after the table.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/net/decoder.h"
#include "core/net/encoder.h"
#include "engine/log.h"
#include "figure.h"
#include "interleaved.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that node inherits
// this process's environment.
extern char** environ;

namespace {

using namespace Kavra::Net;

// Passed to the node script as its last argument.
constexpr int kNodeRounds = 20000;

// What a game's link carries: transport pings, the open packet, connects, events with and without
// acknowledgements, acknowledgements, a namespace, and one larger state snapshot.
std::vector<std::string> Table() {
  // The players are generated, and to_string writes six decimals: player 1 gets "id":1001,
  // "x":1.500000 and "y":-0.250000.
  std::string snapshot = R"(42["snapshot",{"tick":18231,"players":[)";
  for (int i = 0; i < 12; ++i) {
    if (i) snapshot += ',';
    snapshot += R"({"id":)" + std::to_string(1000 + i) + R"(,"name":"player )" + std::to_string(i) + R"(","x":)" +
                std::to_string(i * 1.5) + R"(,"y":-)" + std::to_string(i * 0.25) +
                R"(,"hp":100,"alive":true,"items":["sword","shield"]})";
  }
  // Closes the players array, the state object and the event array, in that order.
  snapshot += "]}]";
  // The first digit is the transport type and, after a 4, the second is the socket packet type. In
  // 4212["move",...] that is message, event, then acknowledgement id 12; 4312 answers an event
  // with that id, and 42/room, names a namespace.
  return {
      "2",
      "3",
      R"(0{"sid":"lv6F8kyl3g4NzRfHAAAB","upgrades":[],"pingInterval":25000,"pingTimeout":20000})",
      "40",
      R"(42["chat",{"user":"p1","text":"hello there"}])",
      R"(4212["move",{"x":12.5,"y":-3.25,"dir":[0,1]}])",
      R"(4312[{"ok":true}])",
      R"(42/room,["state",{"hp":100,"mp":40,"buffs":["haste","shield"],"pos":{"x":1,"y":2}}])",
      snapshot,
  };
}

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = Table();
  return texts;
}

void BM_Decode(benchmark::State& state) {
  Decoder decoder;
  for (auto _ : state)
    for (const auto& text : Texts()) benchmark::DoNotOptimize(decoder.Decode(text));
  // One iteration decodes the whole table, so it counts nine packets.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Texts().size()));
}

void BM_Encode(benchmark::State& state) {
  Decoder decoder;
  Encoder encoder;
  std::vector<Packet> packets;
  // Decoding happens before the timed loop, so only the encoder is measured, on the same packets
  // that BM_Decode reads.
  for (const auto& text : Texts()) packets.push_back(decoder.Decode(text));
  for (auto _ : state)
    for (const auto& packet : packets) benchmark::DoNotOptimize(encoder.Encode(packet));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(packets.size()));
}

// One node run over the table; its own timings.
nlohmann::json RunNode() {
  // Written once per process, on the first call. The temporary stream closes at the end of its
  // statement, so the file is complete before node opens it.
  static const std::string packetsFile = [] {
    std::string file = std::string(KAVRA_BENCH_WORK_DIR) + "/socket_packets.json";
    std::ofstream(file) << nlohmann::json(Texts()).dump();
    return file;
  }();
  std::string out = std::string(KAVRA_BENCH_WORK_DIR) + "/socket_baseline.out";
  std::vector<std::string> args = {KAVRA_NODE, KAVRA_SOCKET_BASELINE_SCRIPT, KAVRA_SOCKET_SERVER_MODULES, packetsFile,
                                   std::to_string(kNodeRounds)};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay alive and unchanged until the
  // spawn; the list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child's standard output goes to the file, which is emptied on each run, so an earlier
  // result cannot be read again.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // Returns an error number instead of setting errno. It does not search PATH, so KAVRA_NODE has
  // to be a path to the executable.
  int spawned = posix_spawn(&pid, KAVRA_NODE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start node");
  int status = 0;
  // A signal can interrupt the wait with -1, so it is repeated until the child is collected.
  while (waitpid(pid, &status, 0) < 0) {
  }
  // Death by a signal counts as a failure just like a non-zero exit code.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the node baseline failed");
  std::ifstream in(out);
  return nlohmann::json::parse(in);
}

// Each iteration starts its own node process and takes the one timing named by key, in seconds. An
// exception from the run or from a missing field ends the benchmark as skipped instead of leaving
// the function.
void NodeBaseline(benchmark::State& state, const char* key) {
  int64_t packets = 0;
  for (auto _ : state) {
    try {
      nlohmann::json result = RunNode();
      state.SetIterationTime(result.at(key).get<double>());
      // Summed over the iterations, because the library divides the total items by the total
      // manual time.
      packets += result.at("packets").get<int64_t>();
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  state.SetItemsProcessed(packets);
}
void BM_SocketIoParserDecode(benchmark::State& state) { NodeBaseline(state, "decodeSeconds"); }
void BM_SocketIoParserEncode(benchmark::State& state) { NodeBaseline(state, "encodeSeconds"); }

BENCHMARK(BM_Decode);
BENCHMARK(BM_Encode);
// Manual time keeps node's start-up out of the rate; three iterations mean three node processes.
BENCHMARK(BM_SocketIoParserDecode)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SocketIoParserEncode)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  // Discards engine log output, so lines logged by the codec do not mix with the results.
  Engine::Debug::SetOutput([](Engine::LogType, const std::string&) {});
  KavraBench::FigureCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The names must match the registered functions, since the rates are looked up by text.
  const auto rate = [&](const std::string& name) { return reporter.MedianCounter(name, "items_per_second"); };
  KavraBench::PrintFigure("Packets decoded per second vs socket.io-parser in node", rate("BM_Decode"),
                          rate("BM_SocketIoParserDecode"), "packets/s", KavraBench::Target::None());
  KavraBench::PrintFigure("Packets encoded per second vs socket.io-parser in node", rate("BM_Encode"),
                          rate("BM_SocketIoParserEncode"), "packets/s", KavraBench::Target::None());
  return 0;
}
