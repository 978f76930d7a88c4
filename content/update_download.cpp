// AssetComponent: the download of one update run, and DownLoadTask, one file of it.

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/asset_log_helper.h"
#include "content/content_errors.h"
#include "content/download_bundle_helper.h"
#include "content/durable_file.h"
#include "content/file_store.h"
#include "content/log_commit.h"
#include "content/package_paths.h"
#include "content/update_bundle_data_info.h"
#include "engine/game_time.h"
#include "engine/web_request.h"

namespace Vessa {

namespace {

struct DownloadRun;

// One file to fetch.
struct DownLoadTask {
  std::string PackegName;
  std::string DownLoadPackagePath;  // the package's writable folder
  VersionLogFile Line;              // name, size and CRC as the server's version log lists them

  void DownLoad(const std::shared_ptr<DownloadRun>& run) const;
};

// A checked file handed to the store pool; `error` is written before `ended` is set.
struct PendingStore {
  DownLoadTask task;
  std::string error;
  std::atomic<bool> ended{false};
  std::atomic<bool> dropped{false};  // the run ended first: the file is not moved into place
};

// The new logs of one package.
struct PackageLogs {
  std::vector<std::string> load;  // the load logs' texts, in kLoadLogs order; none for an origin package
  std::string version;
  std::string failure;  // why one could not be fetched
};

// What the file tasks of one run share.
struct DownloadRun {
  AssetComponent::UpdateRun info;
  OrderedStringMap<std::deque<DownLoadTask>> queues;  // per package, in the check's order
  LoadTaskSource<bool> done;
  int errorToken = 0;
  int active = 0;  // transfers running
  // Files fetched and checked whose records wait for their store, in the order fetched.
  std::deque<std::shared_ptr<PendingStore>> stores;
  int storeTick = 0;  // the bundle manager's tick that records the stores, while some are pending
  bool ended = false;
  // The package logs, fetched while the last files are stored and committed once every file is recorded.
  std::vector<PackageLogs> logs;  // in the order of PackageNeedUpdateBundlesInfos
  int logFetches = 0;             // running
  // The fetches not started yet: at most MaxDownLoadCount run at once, files' and logs' alike.
  std::deque<std::function<void()>> logQueue;
  bool filesDone = false;
  // The transfers running, so that a run that ends early stops them.
  std::vector<std::weak_ptr<Engine::WebRequest>> requests;
};

DownloadBundleHelper::Started Track(const std::shared_ptr<DownloadRun>& run) {
  return [weak = std::weak_ptr<DownloadRun>(run)](const std::shared_ptr<Engine::WebRequest>& request) {
    const std::shared_ptr<DownloadRun> alive = weak.lock();
    if (!alive) return;
    std::erase_if(alive->requests, [](const std::weak_ptr<Engine::WebRequest>& r) { return r.expired(); });
    alive->requests.push_back(request);
  };
}

void EndRun(const std::shared_ptr<DownloadRun>& run, bool ok) {
  if (run->ended) return;
  run->ended = true;
  UpdateBundleDataInfo& info = *run->info;
  info.RemoveErrorCancelCallback(run->errorToken);
  for (const auto& store : std::exchange(run->stores, {})) store->dropped = true;
  run->logQueue.clear();  // its fetches hold the run
  if (run->storeTick != 0) AssetComponent::RemoveDownLoadAction(std::exchange(run->storeTick, 0));
  if (!ok) {
    info.UnregisterProgressTick();
    info.CloseCrcWriters();
    // Their completions would find the run ended; a stalled one would hold its connection meanwhile.
    for (const auto& weak : std::exchange(run->requests, {}))
      if (auto request = weak.lock()) request->Dispose();
    // What the dropped transfers had received.
    for (const auto& [package, queue] : run->queues)
      if (const CheckedPath folder = WritablePackageFolder(package); folder.Ok()) RemoveStaleParts(folder.Path);
  }
  run->done.SetResult(ok);
}

// Bounds the wait for the last stores of a run; they are a few flushes, so only a failing device gets near.
constexpr double kStoreWaitSeconds = 60;

// The CRC records of the stores that ended, in the order fetched (a later one waits for those before it);
// a file that could not be stored does not keep the others from their records. Returns the name of the
// first file that could not be stored or recorded (its error logged), else empty.
std::string RecordStores(DownloadRun& run) {
  std::string failed;
  bool recording = true;  // until the CRC log refuses a record
  while (!run.stores.empty() && run.stores.front()->ended.load(std::memory_order_acquire)) {
    const std::shared_ptr<PendingStore> store = std::move(run.stores.front());
    run.stores.pop_front();
    const VersionLogFile& line = store->task.Line;
    if (!store->error.empty()) {
      AssetLogHelper::LogError(store->error);
      if (failed.empty()) failed = line.Name;
      continue;
    }
    if (!recording) continue;
    try {
      // The body was checked against the line, so its CRC is the listed one.
      run.info->AddCRCFileInfo(store->task.PackegName, line.Name, line.Crc);
    } catch (const std::exception& e) {
      AssetLogHelper::LogError(e);
      recording = false;
      if (failed.empty()) failed = line.Name;
    }
  }
  return failed;
}

// Waits for the run's stores (placing those no worker has taken yet on this thread).
void SettleStores(DownloadRun& run) {
  if (run.stores.empty()) return;
  PlaceWaitingFilesHere();
  if (!WaitForFileStores(kStoreWaitSeconds)) AssetLogHelper::LogError("file stores did not end in time");
}

// Stops the run: what was fetched before keeps its records, the record is cancelled (its error callbacks
// run once) and the task ends with false.
void FailRun(const std::shared_ptr<DownloadRun>& run, std::string_view reason) {
  if (!run->ended) {
    SettleStores(*run);
    if (const std::string failed = RecordStores(*run); !failed.empty())
      AssetLogHelper::LogError("更新文件写入失败: " + failed);
  }
  if (!reason.empty()) AssetLogHelper::LogError(reason);
  run->info->CancelUpdate();
  EndRun(run, false);
}

bool StartNext(const std::shared_ptr<DownloadRun>& run) {
  for (auto& [package, queue] : run->queues) {
    if (queue.empty()) continue;
    DownLoadTask task = std::move(queue.front());
    queue.pop_front();
    ++run->active;
    task.DownLoad(run);
    return true;
  }
  return false;
}

int32_t SpeedSample(size_t bytes, double seconds) {
  // A transfer that finished within the clock's resolution counts as taking a millisecond.
  const double speed = static_cast<double>(bytes) / std::max(seconds, 0.001);
  return static_cast<int32_t>(std::clamp(speed, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

void FetchLogs(const std::shared_ptr<DownloadRun>& run);
void CommitWhenReady(const std::shared_ptr<DownloadRun>& run);

void FinishFiles(const std::shared_ptr<DownloadRun>& run) {
  run->info->FinishUpdate = true;
  run->info->CloseCrcWriters();
  run->filesDone = true;
  CommitWhenReady(run);
}

// Every transfer has ended: the logs are fetched while the last files are stored; they are committed once
// every file is recorded.
void FilesDone(const std::shared_ptr<DownloadRun>& run) {
  FetchLogs(run);
  SettleStores(*run);
  if (const std::string failed = RecordStores(*run); !failed.empty())
    return FailRun(run, "更新文件写入失败: " + failed);
  // A store still running after the wait is neither in place nor recorded: the run did not succeed.
  if (!run->stores.empty()) return FailRun(run, "更新文件写入失败: " + run->stores.front()->task.Line.Name);
  if (run->storeTick != 0) AssetComponent::RemoveDownLoadAction(std::exchange(run->storeTick, 0));
  FinishFiles(run);
}

// Hands the checked file (or its body, still in memory) to the store pool; its record follows in a tick after the store
// ended, or when the run waits for its last stores.
void StoreFile(const std::shared_ptr<DownloadRun>& run, const DownLoadTask& task, std::filesystem::path part,
               std::filesystem::path target, std::optional<std::vector<uint8_t>> body) {
  auto store = std::make_shared<PendingStore>();
  store->task = task;
  run->stores.push_back(store);
  if (run->storeTick == 0)
    run->storeTick = AssetComponent::AddDownLoadAction([weak = std::weak_ptr<DownloadRun>(run)](float) {
      const std::shared_ptr<DownloadRun> alive = weak.lock();
      if (!alive || alive->ended) return;
      if (const std::string failed = RecordStores(*alive); !failed.empty())
        FailRun(alive, "更新文件写入失败: " + failed);
    });
  auto dropped = [store] { return store->dropped.load(); };
  auto done = [store](const std::string& error) {
    store->error = error;
    store->ended.store(true, std::memory_order_release);
  };
  if (body)
    WriteFileOnPool(std::move(*body), std::move(part), std::move(target), std::move(dropped), std::move(done));
  else
    PlaceFileOnPool(std::move(part), std::move(target), std::move(dropped), std::move(done));
}

// A body up to this size is kept in memory and written by the store pool, so the network thread creates no
// file; a larger one, or one arriving while the pool is this far behind, streams into its temporary file.
constexpr int64_t kBodyInMemoryBytes = int64_t{2} << 20;
constexpr size_t kBytesWaitingForStore = size_t{64} << 20;

bool BodyInMemory(int64_t size) {
  return size <= kBodyInMemoryBytes && FileStoreBytesWaiting() + static_cast<size_t>(size) <= kBytesWaitingForStore;
}

void DownLoadTask::DownLoad(const std::shared_ptr<DownloadRun>& run) const {
  const CheckedPath url = RemoteBundleUrl(PackegName, Line.Name);
  const CheckedPath target = WritablePackageFile(PackegName, Line.Name);
  if (!url.Ok() || !target.Ok()) {
    --run->active;
    FailRun(run, url.Ok() ? target.Error : url.Error);
    return;
  }
  const std::filesystem::path part = PartFileOf(target.Path);
  DownloadBundleHelper::Expect expect;
  expect.size = Line.Size;
  std::optional<std::string> sha256;
  if (const FileHashes* hashes = run->info->PackageFileHashes.Find(PackegName)) {
    // A signed version protects every file: one it does not list is not fetched.
    const auto listed = hashes->find(Line.Name);
    sha256 = listed != hashes->end() ? listed->second : std::string("not listed by the signed version");
  }
  const bool inMemory = BodyInMemory(Line.Size);
  // A body that cannot be written is not fetched again, whether it streams to its file or is kept in memory.
  auto writeError = std::make_shared<std::string>();
  if (inMemory) {
    expect.check = ExpectSizeAndCrc(Line.Size, Line.Crc, std::move(sha256));
  } else {
    // One that cannot be made fails the transfer's attempts, as the body file then cannot be created.
    CreateFolders(part.parent_path());
    expect.file = part.string();
    expect.fileCheck = ExpectFileSizeAndCrc(Line.Size, Line.Crc, std::move(sha256));
    expect.fileFailed = [writeError](const std::string& error) { *writeError = error; };
  }
  const double start = Engine::Time::RealTimeSinceStartupAsDouble();
  DownloadBundleHelper::DownloadDataByUrl(
      url.Path, std::move(expect), [run] { return run->ended || run->info->Cancel; }, Track(run))
      .OnCompleted([run, task = *this, start, part, inMemory, writeError,
                    path = std::filesystem::path(target.Path)](const LoadTask<DownloadBundleHelper::Result>& done) {
        --run->active;
        if (run->ended) return;
        UpdateBundleDataInfo& info = *run->info;
        DownloadBundleHelper::Result data;
        try {
          data = done.Result();
        } catch (const std::exception& e) {
          AssetLogHelper::LogError(e);
        }
        if (!data && !writeError->empty()) {
          AssetLogHelper::LogError(*writeError);
          FailRun(run, "更新文件写入失败: " + task.Line.Name);
          return;
        }
        if (!data) {
          FailRun(run, {});
          return;
        }
        if (info.Cancel) return;
        const int64_t size = task.Line.Size;
        info.AddSpeedQueue(
            SpeedSample(static_cast<size_t>(size), Engine::Time::RealTimeSinceStartupAsDouble() - start));
        // Fetched and checked: the counters now; the file is made durable and moved into place on a worker
        // while the next transfer runs, and its record follows the store.
        info.FinishUpdateSize += size;
        info.FinishDownLoadBundleCount += 1;
        StoreFile(run, task, part, path, inMemory ? std::move(data) : DownloadBundleHelper::Result{});
        if (StartNext(run)) return;
        if (run->active == 0) FilesDone(run);
      });
}

// --- The package logs, after every file is on disk ---------------------------------------------------------

constexpr std::array<std::string_view, 3> kLoadLogs = {kFileLogsName, kDependLogsName, kGroupLogsName};

const std::string& PackageAt(const DownloadRun& run, size_t index) {
  return (run.info->PackageNeedUpdateBundlesInfos.begin() + index)->first;
}

// Starts queued log fetches while fewer than MaxDownLoadCount run.
void StartLogFetches(const std::shared_ptr<DownloadRun>& run) {
  const int32_t parallel = std::max<int32_t>(1, AssetComponentConfig::MaxDownLoadCount);
  while (!run->ended && run->logFetches < parallel && !run->logQueue.empty()) {
    const std::function<void()> start = std::move(run->logQueue.front());
    run->logQueue.pop_front();
    ++run->logFetches;
    start();
  }
}

template <class F>
void GuardedLogStep(const std::shared_ptr<DownloadRun>& run, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    AssetLogHelper::LogError(e);
    FailRun(run, "更新日志写入失败");
  }
}

// One fetch of a package's logs ended; the text goes where `store` says (a failure is kept until the
// commit, which comes after the files).
template <class Text>
void LogFetched(const std::shared_ptr<DownloadRun>& run, size_t packageIndex, const std::optional<Text>& text,
                const std::function<void(PackageLogs&, std::string)>& store) {
  --run->logFetches;
  if (run->ended) return;
  PackageLogs& logs = run->logs[packageIndex];
  if (!text) {
    if (logs.failure.empty()) logs.failure = "获取Log表失败, PackageName: " + PackageAt(*run, packageIndex);
  } else {
    store(logs, std::string(text->begin(), text->end()));
  }
  StartLogFetches(run);
  CommitWhenReady(run);
}

// The three load logs (not for an origin package) and the version log: the one the check compared against
// or, for a record the check did not fill, the server's current one, signature checked as in the check.
// Started at once, as many as transfers may run, so that they arrive while the last files are stored.
void FetchLogs(const std::shared_ptr<DownloadRun>& run) {
  UpdateBundleDataInfo& info = *run->info;
  run->logs.assign(info.PackageNeedUpdateBundlesInfos.size(), {});
  for (size_t index = 0; index < run->logs.size(); ++index) {
    const std::string& package = PackageAt(*run, index);
    PackageLogs& logs = run->logs[index];
    const PackageType* type = info.PackageToType.Find(package);
    if (!type || *type != PackageType::Origin) {
      logs.load.resize(kLoadLogs.size());
      for (size_t k = 0; k < kLoadLogs.size(); ++k) {
        DownloadBundleHelper::Expect expect;
        if (const FileHashes* hashes = info.PackageFileHashes.Find(package)) {
          const auto listed = hashes->find(kLoadLogs[k]);
          expect.check = ExpectSha256(listed != hashes->end() ? listed->second : std::string("not listed"));
        }
        run->logQueue.push_back([run, index, k, url = RemotePackageLogUrl(package, kLoadLogs[k]).Path,
                                 expect = std::move(expect)]() mutable {
          DownloadBundleHelper::DownloadDataByUrl(
              std::move(url), std::move(expect), [run] { return run->ended || run->info->Cancel; }, Track(run))
              .OnCompleted([run, index, k](const LoadTask<DownloadBundleHelper::Result>& log) {
                GuardedLogStep(run, [&] {
                  LogFetched(run, index, log.Result(),
                             [k](PackageLogs& logs, std::string text) { logs.load[k] = std::move(text); });
                });
              });
        });
      }
    }
    if (const std::string* checked = info.PackageRemoteVersionLog.Find(package)) {
      logs.version = *checked;
      continue;
    }
    run->logQueue.push_back([run, index, package] {
      AssetComponent::GetRemoteBundlePackageVersionLog(package).OnCompleted(
          [run, index](const LoadTask<std::optional<std::string>>& log) {
            GuardedLogStep(run, [&] {
              LogFetched(run, index, log.Result(),
                         [](PackageLogs& logs, std::string text) { logs.version = std::move(text); });
            });
          });
    });
  }
  StartLogFetches(run);
}

// The package's logs go in together (the update's commit point), the version log with them; packages in
// order, a package whose logs could not be fetched ending the run.
void CommitWhenReady(const std::shared_ptr<DownloadRun>& run) {
  if (run->ended || !run->filesDone || run->logFetches > 0 || !run->logQueue.empty()) return;
  UpdateBundleDataInfo& info = *run->info;
  if (info.Cancel) return EndRun(run, false);
  for (size_t index = 0; index < run->logs.size(); ++index) {
    const PackageLogs& fetched = run->logs[index];
    if (!fetched.failure.empty()) return FailRun(run, fetched.failure);
    GuardedLogStep(run, [&] {
      std::vector<CommittedLog> logs;
      // Stored as fetched with one line break, as the device's copies always were.
      for (size_t k = 0; k < fetched.load.size(); ++k)
        logs.push_back({std::string(kLoadLogs[k]), fetched.load[k] + "\n"});
      logs.push_back({std::string(kVersionLogsName), fetched.version + "\n"});
      CommitLogs(WritablePackageFolder(PackageAt(*run, index)).Path, logs);
    });
    if (run->ended) return;
  }
  info.SmoothProgress = 100;
  info.UnregisterProgressTick();
  info.RaiseDownLoadFinish();
  AssetLogHelper::LogError("下载完成");
  EndRun(run, true);
}

}  // namespace

size_t AssetComponent::FileWritesInFlight() { return FileStoresInFlight(); }

bool AssetComponent::WaitForFileWrites(double timeoutSeconds) { return WaitForFileStores(timeoutSeconds); }

LoadTask<bool> AssetComponent::DownLoadUpdate(const UpdateRun& info) {
  if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
    AssetLogHelper::LogError("AssetLoadMode != AssetLoadMode.Build 不需要更新");
    return LoadTask<bool>::FromResult(false);
  }
  if (!info || info->Cancel) return LoadTask<bool>::FromResult(false);

  auto run = std::make_shared<DownloadRun>();
  run->info = info;
  size_t queued = 0;
  try {
    for (const auto& [package, files] : info->PackageNeedUpdateBundlesInfos) {
      std::deque<DownLoadTask>& queue = run->queues[package];
      const CheckedPath folder = WritablePackageFolder(package);
      if (!folder.Ok()) throw Engine::Exception::Argument(folder.Error);
      CreateFolders(folder.Path);
      std::filesystem::create_directories(folder.Path);  // throws what CreateFolders could not make
      RemoveStaleParts(folder.Path);
      const StringMap<VersionLogFile>* lines = info->PackageNeedUpdateBundlesLines.Find(package);
      for (const auto& [name, size] : files) {
        const auto line = lines ? lines->find(name) : StringMap<VersionLogFile>::const_iterator{};
        if (!lines || line == lines->end())
          throw Engine::Exception::Argument("no version-log line for " + package + "/" + name);
        if (const CheckedPath relative = PackageRelativePath(name); !relative.Ok())
          throw Engine::Exception::Argument(relative.Error);
        queue.push_back({package, folder.Path, line->second});
        ++queued;
      }
    }
  } catch (const std::exception& e) {
    AssetLogHelper::LogError(e);
    info->CancelUpdate();
    return LoadTask<bool>::FromResult(false);
  }
  if (queued == 0 && info->PackageNeedLogs.empty()) {
    AssetLogHelper::LogError("没有需要下载的文件");
    info->CloseCrcWriters();
    return LoadTask<bool>::FromResult(false);
  }

  std::weak_ptr<DownloadRun> weak = run;
  run->errorToken = info->AddErrorCancelCallback([weak] {
    if (auto alive = weak.lock()) EndRun(alive, false);
  });
  info->RegisterProgressTick();
  if (queued == 0) {  // only logs to repair
    FetchLogs(run);
    FinishFiles(run);
    return run->done.Task();
  }
  const int32_t parallel = std::max<int32_t>(1, AssetComponentConfig::MaxDownLoadCount);
  for (int32_t i = 0; i < parallel && !run->ended; ++i)
    if (!StartNext(run)) break;
  return run->done.Task();
}

}  // namespace Vessa
