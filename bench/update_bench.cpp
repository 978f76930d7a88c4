// An update of 500 small bundle files from a loopback HTTP server against the baseline
// `curl --parallel --parallel-max 8` fetching the same 500 files from the same server in the same run
// (target: the update takes at most 1.2 × curl's time), against two servers:
//   nginx        Debian's nginx with a configuration of the bench's own (keep-alive; not the bottleneck)
//   http.server  `python3 -m http.server` (HTTP/1.0: a new connection per file, a listen queue of 5)
// The update is the whole check (version road, empty writable folder) and the download with its CRC records
// and stored logs; curl only writes the files. One update per repetition, repeated and interleaved with the
// baseline; the figures use the medians.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/figure.h"
#include "bench/interleaved.h"
#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/update_bundle_data_info.h"
#include "engine/log.h"
#include "engine/web_request.h"
#include "package_builder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 500;
constexpr size_t kFileBytes = 2048;
constexpr auto kServerStartLimit = std::chrono::seconds(10);

// A port nobody listens on now (bound and let go; the server binds it next).
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free loopback port");
  close(fd);
  return ntohs(address.sin_port);
}

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return connected;
}

// A server process on a loopback port for the length of a scope; its output goes to `log`.
class ServerProcess {
 public:
  ServerProcess(std::string name, std::vector<std::string> command, int port, const fs::path& log)
      : name_(std::move(name)), port_(port) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + name_ + " (is it installed?)");
    const auto limit = std::chrono::steady_clock::now() + kServerStartLimit;
    while (!Accepts(port_)) {
      if (std::chrono::steady_clock::now() > limit || waitpid(pid_, nullptr, WNOHANG) == pid_) {
        Stop();
        throw std::runtime_error(name_ + " did not listen on port " + std::to_string(port_) + " (see " + log.string() +
                                 ")");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  const std::string& Name() const { return name_; }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string name_;
  int port_;
  pid_t pid_ = -1;
};

std::unique_ptr<ServerProcess> StartNginx(const fs::path& root, const fs::path& served) {
  const int port = FreePort();
  const fs::path prefix = root / "nginx";
  fs::create_directories(prefix / "logs");
  const fs::path config = prefix / "nginx.conf";
  std::ofstream(config) << "daemon off;\nmaster_process off;\nworker_processes 1;\npid "
                        << (prefix / "nginx.pid").string() << ";\nerror_log " << (prefix / "logs/error.log").string()
                        << ";\nevents { worker_connections 1024; }\nhttp {\n  access_log off;\n"
                        << "  client_body_temp_path " << (prefix / "body").string() << ";\n"
                        << "  proxy_temp_path " << (prefix / "proxy").string() << ";\n"
                        << "  fastcgi_temp_path " << (prefix / "fastcgi").string() << ";\n"
                        << "  uwsgi_temp_path " << (prefix / "uwsgi").string() << ";\n"
                        << "  scgi_temp_path " << (prefix / "scgi").string() << ";\n"
                        << "  keepalive_requests 100000;\n  server {\n    listen 127.0.0.1:" << port << ";\n    root "
                        << served.string() << ";\n  }\n}\n";
  return std::make_unique<ServerProcess>(
      "nginx", std::vector<std::string>{"/usr/sbin/nginx", "-p", prefix.string(), "-c", config.string()}, port,
      prefix / "logs/output.log");
}

std::unique_ptr<ServerProcess> StartHttpServer(const fs::path& root, const fs::path& served) {
  const int port = FreePort();
  return std::make_unique<ServerProcess>("http.server",
                                         std::vector<std::string>{"python3", "-m", "http.server", "--bind", "127.0.0.1",
                                                                  "--directory", served.string(), std::to_string(port)},
                                         port, root / "http-server.log");
}

struct World {
  fs::path root;
  std::vector<std::string> names;
  std::vector<std::unique_ptr<ServerProcess>> servers;  // by the benchmarks' argument

  World() {
    root = fs::temp_directory_path() / ("kavra-update-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path src = root / "src";
    nlohmann::json config;
    config["bundles"] = nlohmann::json::array();
    std::mt19937 rng(11);
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "bundle%03d.ab", i);
      names.emplace_back(name);
      const std::string asset = "Assets/Data/" + std::string(name) + ".bytes";
      fs::create_directories((src / asset).parent_path());
      std::string bytes(kFileBytes, '\0');
      for (char& c : bytes) c = static_cast<char>(rng());
      std::ofstream(src / asset, std::ios::binary) << bytes;
      config["bundles"].push_back({{"name", name}, {"assets", {asset}}});
    }
    std::ofstream(src / "pack.json") << config.dump();
    Kavra::Pack::PackOptions options;
    options.source = src;
    options.output = root / "server";
    options.package = "Main";
    options.version = 2;
    Kavra::Pack::BuildPackage(options);
    servers.push_back(StartNginx(root, root / "server"));
    servers.push_back(StartHttpServer(root, root / "server"));
  }
  ~World() {
    servers.clear();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

World* g_world = nullptr;

// Baseline: curl fetching the 500 files, eight at a time, into a fresh folder.
void BM_CurlParallel8(benchmark::State& state) {
  const ServerProcess& server = *g_world->servers[static_cast<size_t>(state.range(0))];
  const fs::path out = g_world->root / ("curl-" + server.Name());
  const fs::path config = g_world->root / ("curl-" + server.Name() + ".config");
  {
    std::ofstream cfg(config);
    for (const std::string& name : g_world->names)
      cfg << "url = \"" << server.Url() << "Main/" << name << "\"\noutput = \"" << (out / name).string() << "\"\n";
  }
  const std::string command =
      "curl --parallel --parallel-max 8 --silent --no-progress-meter --show-error --fail -K '" + config.string() + "'";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  }
}

// The update: check and download of every file into an empty writable folder.
void BM_Update500(benchmark::State& state) {
  const ServerProcess& server = *g_world->servers[static_cast<size_t>(state.range(0))];
  Engine::Debug::SetOutput([](Engine::LogType, const std::string&) {});
  Vessa::AssetComponentConfig::AssetLoadMode = Vessa::AssetLoadMode::Build;
  Vessa::AssetComponentConfig::BundleServerUrl = server.Url();
  Vessa::AssetComponentConfig::SetLocalBundlePath((g_world->root / "shipped").string());
  const fs::path writable = g_world->root / "writable";
  Vessa::AssetComponentConfig::SetHotfixPath(writable.string());
  // A host pumping without frames: it waits for a transfer or, with none running, for the file stores, and
  // then runs what the frame would (the completions, the bundle manager's tick that takes the stores in).
  const auto runUntil = [](const auto& task) {
    for (int i = 0; i < 100000 && !task.IsCompleted(); ++i) {
      if (Engine::WebRequests::Pending() > 0)
        Engine::WebRequests::WaitForCompletion(0.05);
      else
        Vessa::AssetComponent::WaitForFileWrites(0.05);
      Engine::WebRequests::DeliverCompletions();
      Vessa::AssetComponent::Tick();
    }
    return task.IsCompleted();
  };
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(writable);
    state.ResumeTiming();
    auto check = Vessa::AssetComponent::CheckAllBundlePackageUpdate({{"Main", false}});
    if (!runUntil(check) || check.IsFaulted() || check.Result()->NeedDownLoadBundleCount != kFiles) {
      state.SkipWithError("the check failed");
      break;
    }
    auto download = Vessa::AssetComponent::DownLoadUpdate(check.Result());
    if (!runUntil(download) || download.IsFaulted() || !download.Result()) {
      state.SkipWithError("the download failed");
      break;
    }
  }
  Engine::Debug::ResetOutput();
}

// Argument: 0 nginx, 1 http.server.
#define KAVRA_BENCH(name) \
  BENCHMARK(name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7)
KAVRA_BENCH(BM_CurlParallel8);
KAVRA_BENCH(BM_Update500);

}  // namespace

int main(int argc, char** argv) {
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  std::unique_ptr<World> world;
  try {
    world = std::make_unique<World>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "update bench: %s\n", e.what());
    return 1;
  }
  g_world = world.get();
  KavraBench::FigureCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  for (size_t i = 0; i < world->servers.size(); ++i) {
    const std::string arg = "/" + std::to_string(i);
    const double curl = collector.MedianNs("BM_CurlParallel8" + arg), update = collector.MedianNs("BM_Update500" + arg);
    if (curl > 0 && update > 0)
      KavraBench::PrintFigure("500-file update vs curl --parallel-max 8, " + world->servers[i]->Name(), update / 1e6,
                              curl / 1e6, "ms", KavraBench::Target::RatioAtMost(1.2));
  }
  g_world = nullptr;
  return 0;
}
