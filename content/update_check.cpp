// AssetComponent: the update check (the version road and the CRC road) and the server's version log.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/asset_log_helper.h"
#include "content/content_errors.h"
#include "content/download_bundle_helper.h"
#include "content/log_commit.h"
#include "content/log_text.h"
#include "content/package_paths.h"
#include "content/sha256.h"
#include "content/update_bundle_data_info.h"
#include "content/version_log_signature.h"
#include "engine/web_request.h"

namespace Vessa {

namespace {

// How many lines the CRC road checks at the same time. A batch ends before the next begins: twelve
// lines run as 5, 5 and 2.
constexpr size_t kCrcBatchSize = 5;

// The file hashes of the version logs whose signatures were verified, by package, until the check takes them.
StringMap<FileHashes>& VerifiedHashes() {
  // One table for all runs. The fetch of a version log fills it and CheckNextPackage takes the
  // entry out, so the fetch itself can go on returning plain text.
  static StringMap<FileHashes> hashes;
  return hashes;
}

using TextTask = LoadTask<std::optional<std::string>>;

// The text of a read location by web GET; none when it cannot be read.
TextTask ReadText(std::string location) {
  LoadTaskSource<std::optional<std::string>> result;
  // The text is taken before Dispose, and the result is set last because that can run the waiting
  // code. An empty file gives an empty string, which is not the same answer as none.
  Engine::WebRequests::Get(std::move(location))->OnCompleted([result](Engine::WebRequest& finished) {
    std::optional<std::string> text;
    if (finished.Error().empty()) text.emplace(finished.Text());
    finished.Dispose();
    result.SetResult(std::move(text));
  });
  return result.Task();
}

// Whether the device holds files its logs do not describe: a remote file it need not fetch (its copy is
// current) that its version log lists with another CRC or not at all. So an update cut off after its files
// and before its logs is completed by the next check.
bool LogsBehindFiles(const UpdateBundleDataInfo& info, const std::string& package, std::string_view remote,
                     std::string_view local) {
  StringMap<uint32_t> listed;
  try {
    for (const VersionLogFile& file : ParseVersionLog(local).Files) listed.insert_or_assign(file.Name, file.Crc);
  } catch (const std::exception&) {
    // A damaged copy lists nothing.
  }
  const OrderedStringMap<int64_t>* fetch = info.PackageNeedUpdateBundlesInfos.Find(package);
  for (const VersionLogFile& file : ParseVersionLog(remote).Files) {
    // A file about to be fetched says nothing about the logs, since its present copy is expected
    // to be out of date.
    if (fetch && fetch->Contains(file.Name)) continue;
    const auto found = listed.find(file.Name);
    // If the remote log lists CRC 7 for a file that needs no fetch and the local log lists 5 or
    // lacks the name, the file is newer than the local log.
    if (found == listed.end() || found->second != file.Crc) return true;
  }
  return false;
}

// The views point into the caller's text, which must outlive them. There is at least one line even
// for empty text, and "h\na\n" gives "h", "a" and an empty last line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// Turns a refused name into an exception. Callers run inside Guarded or GuardedStep, which hand it
// on to whoever waits for the task.
std::string RequirePath(const CheckedPath& path) {
  if (!path.Ok()) throw Engine::Exception::Argument(path.Error);
  return path.Path;
}

// Runs body; whatever it throws fails `source` instead.
template <class T, class F>
void Guarded(const LoadTaskSource<T>& source, F&& body) {
  // Without this, an exception inside a completion callback would miss the waiting code and leave
  // its task unsettled.
  try {
    body();
  } catch (...) {
    source.SetException(std::current_exception());
  }
}

bool FileExists(const std::string& path) {
  // The error_code form answers false for a missing or unreachable path instead of throwing; a
  // folder also counts as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string ReadWholeFile(const std::string& path) {
  // Binary mode keeps the bytes as stored, which the hash comparison in CheckDeviceFiles depends
  // on.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IOError("cannot open \"" + path + "\"");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw IOError("cannot read \"" + path + "\"");
  return text;
}

// Both roads and the device check add files through here, which keeps the fetch list, the log
// lines, the total size and the file count in step.
void AddFetch(UpdateBundleDataInfo& info, const std::string& package, const VersionLogFile& file) {
  OrderedStringMap<int64_t>& fetch = info.PackageNeedUpdateBundlesInfos[package];
  // A file asked for twice must not be counted twice in the size and the count.
  if (fetch.Contains(file.Name)) return;
  fetch.Set(file.Name, file.Size);
  info.PackageNeedUpdateBundlesLines[package][file.Name] = file;
  // Each size is at most kMaxFileBytes; the sum is bounded too, whatever the number of files.
  if (__builtin_add_overflow(info.NeedUpdateSize, file.Size, &info.NeedUpdateSize))
    throw Engine::Exception::Argument("the version log's sizes add up past any limit");
  info.NeedDownLoadBundleCount += 1;
}

// With a signed version: every file the device would use from its data folder is checked against the
// signed SHA-256; a file that differs is fetched again. True when a load log on the device differs.
bool CheckDeviceFiles(UpdateBundleDataInfo& info, const std::string& package, std::string_view remote,
                      const FileHashes& hashes) {
  const auto differs = [&](const std::string& name, const std::string& path, bool stored) {
    const auto listed = hashes.find(name);
    // A listed file without a signed hash counts as different, so it is fetched again rather than
    // accepted unchecked.
    if (listed == hashes.end()) return true;
    if (!stored) return Sha256HexOfFile(path) != listed->second;
    std::string text = ReadWholeFile(path);  // a stored log: as fetched, with one line break
    // Exactly one line break is taken off before hashing: a stored "abc\n" is hashed as "abc",
    // while "abc\n\n" keeps one break.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return Sha256Hex(text) != listed->second;
  };
  const OrderedStringMap<int64_t>* fetch = info.PackageNeedUpdateBundlesInfos.Find(package);
  for (const VersionLogFile& file : ParseVersionLog(remote).Files) {
    // Already on the fetch list, so hashing the old copy would be wasted work.
    if (fetch && fetch->Contains(file.Name)) continue;
    const std::string path = RequirePath(WritablePackageFile(package, file.Name));
    // A missing writable copy is passed over; the road that ran before has already settled whether
    // the file must be fetched.
    if (FileExists(path) && differs(file.Name, path, false)) {
      AssetLogHelper::LogError(package + "/" + file.Name + " 与签名的版本不符，重新下载");
      AddFetch(info, package, file);
    }
  }
  bool logs = false;
  for (const std::string_view log : {kFileLogsName, kDependLogsName, kGroupLogsName}) {
    const std::string path = RequirePath(WritablePackageFile(package, log));
    // One differing log is enough to ask for the package's logs again, so the later ones are then
    // not read.
    logs = logs || (FileExists(path) && differs(std::string(log), path, true));
  }
  return logs;
}

// The version pair and kind of the package; parses the remote log whole (names, duplicates) and the local
// header. The warning when the server's version is older than the device's.
VersionLog HeaderStep(UpdateBundleDataInfo& info, const std::string& package, std::string_view remoteVersionLog,
                      std::string_view localVersionLog) {
  VersionLog remote = ParseVersionLog(remoteVersionLog);
  VersionLogHeader local;
  try {
    // Only the first line is parsed. When the text has no line break, find gives npos and substr
    // takes all of it.
    local = ParseVersionLogHeader(localVersionLog.substr(0, localVersionLog.find('\n')));
  } catch (const std::exception& e) {
    // A damaged copy on the device must not block every later update: it counts as no copy.
    AssetLogHelper::LogError(package + " 的本地版本索引无法读取，按版本 0 处理: " + e.what());
    local = ParseVersionLogHeader(kInitialVersionLog);
  }
  // Asked for before the first Set, so a header refused at this point leaves the run's tables as
  // they were.
  const PackageType type = remote.Header.RequireType();
  info.PackageToVersion.Set(package, {local.Version, remote.Header.Version});
  info.PackageToType.Set(package, type);
  // Creates the package's entry even when nothing will be fetched, so later steps find an empty
  // list instead of none.
  info.PackageNeedUpdateBundlesInfos[package];
  // A lower server version is reported but does not stop the check: local 12 against remote 10
  // logs "12>10", and the device's files are still compared with the server's list.
  if (remote.Header.Version < local.Version) {
    AssetLogHelper::LogError("本地版本号优先与远程版本号 " + std::to_string(local.Version) + ">" +
                             std::to_string(remote.Header.Version) + "\nlocalBundleTime: " + local.BuildTime +
                             "\nremoteBundleTime: " + remote.Header.BuildTime +
                             "\nNote: 发送了版本回退或者忘了累进版本号");
  }
  return remote;
}

// --- The whole check -------------------------------------------------------------------------------------

struct CheckRun {
  AssetComponent::UpdateRun info;
  AssetComponent::PackageRoads roads;
  // Index of the package to take next. It moves on before the asynchronous work starts, so a
  // callback that calls CheckNextPackage goes on with the following package.
  size_t next = 0;
  LoadTaskSource<AssetComponent::UpdateRun> result;
};

// Declared ahead because CheckPackage's callbacks call it and it calls CheckPackage; the two take
// turns until the list is used up.
void CheckNextPackage(const std::shared_ptr<CheckRun>& run);

// One failing package ends the whole check. The writers are closed before the waiting code hears
// of it, so that code does not find CRC logs still open.
void FailCheck(const std::shared_ptr<CheckRun>& run, std::exception_ptr error) {
  run->info->CloseCrcWriters();
  run->result.SetException(std::move(error));
}

template <class F>
void GuardedStep(const std::shared_ptr<CheckRun>& run, F&& body) {
  // Like Guarded, but a failure here also closes the CRC-log writers opened for earlier packages.
  try {
    body();
  } catch (...) {
    FailCheck(run, std::current_exception());
  }
}

void FinishCheck(const std::shared_ptr<CheckRun>& run) {
  UpdateBundleDataInfo& info = *run->info;
  // Missing or outdated logs are a reason to update too: no files to fetch and one package in
  // PackageNeedLogs still gives true.
  info.NeedUpdate = info.NeedDownLoadBundleCount > 0 || !info.PackageNeedLogs.empty();
  // With an update due the writers stay open, because AddCRCFileInfo appends to them during the
  // download.
  if (!info.NeedUpdate) info.CloseCrcWriters();
  run->result.SetResult(run->info);
}

// Opens the package's CRC table and writer once its remote log is known, reads the device's version log
// and runs the chosen road.
void CheckPackage(const std::shared_ptr<CheckRun>& run, const std::string& package, bool crcRoad, std::string remote) {
  UpdateBundleDataInfo& info = *run->info;
  const std::string folder = RequirePath(WritablePackageFolder(package));
  // Has to come before the CRC log, which is created inside this folder.
  std::filesystem::create_directories(folder);
  CrcTable& table = info.PackageCRCDictionary[package];
  // A package listed twice starts from an empty table and does not mix in the records of its first
  // turn.
  table.clear();
  const std::string crcLog = RequirePath(WritablePackageFile(package, kCrcLogName));
  // Earlier records are read before the writer opens the file. A package without a CRC log gets an
  // empty one, so the writer has a file to work on.
  if (FileExists(crcLog))
    ReadCrcLog(ReadWholeFile(crcLog), table);
  else
    CreateUpdateLogFile(crcLog, "");
  info.PackageCRCFile.Set(package, std::make_unique<CrcLogWriter>(crcLog));
  // Copied at this point because the text itself is moved into the callback below.
  info.PackageRemoteVersionLog.Set(package, remote);

  ReadText(RequirePath(AssetComponent::BundleFileExistPath(package, kVersionLogsName)))
      .OnCompleted([run, package, crcRoad, folder, remote = std::move(remote)](const TextTask& read) {
        GuardedStep(run, [&] {
          // A device without a readable version log is treated as holding the initial one, so a
          // first install takes the same road as any later update.
          std::string local = read.Result().value_or(std::string(kInitialVersionLog));
          // The CRC road reads the files themselves; the other road goes by recorded CRCs and
          // checks only that a file exists.
          SignalTask road = crcRoad ? AssetComponent::CalcNeedUpdateBundleFileCRC(run->info, package, remote, local)
                                    : AssetComponent::CalcNeedUpdateBundle(run->info, package, remote, local);
          road.OnCompleted([run, package, folder, remote, local](const SignalTask& done) {
            GuardedStep(run, [&] {
              // Rethrows a failure of the road, which the guard around it turns into a failed
              // check.
              done.Result();
              const FileHashes* hashes = run->info->PackageFileHashes.Find(package);
              // Runs before LogsBehindFiles because it can add files to the fetch list, and that
              // function leaves listed files out of its comparison.
              const bool logsDamaged = hashes && CheckDeviceFiles(*run->info, package, remote, *hashes);
              if (logsDamaged || LogsBehindFiles(*run->info, package, remote, local) || !InstalledLogsIntact(folder)) {
                AssetLogHelper::Log(package + " 的本地日志与本地文件不一致，将重新获取");
                run->info->PackageNeedLogs.push_back(package);
              }
              // The next package starts only after this one's road and device checks are done, so
              // packages are handled one after another in the order given.
              CheckNextPackage(run);
            });
          });
        });
      });
}

void CheckNextPackage(const std::shared_ptr<CheckRun>& run) {
  // Also reached at once for an empty list, which then finishes with nothing to update.
  if (run->next >= run->roads.size()) {
    FinishCheck(run);
    return;
  }
  auto [package, crcRoad] = run->roads[run->next++];
  // The name is checked before it becomes part of a path; a bad one fails the whole check.
  if (const std::string error = CheckPackageName(package); !error.empty()) throw Engine::Exception::Argument(error);
  // A commit a crash cut short is completed (or rolled back) before anything of the folder is read, with
  // or without a server.
  if (RecoverLogCommit(RequirePath(WritablePackageFolder(package))))
    AssetLogHelper::Log(package + " 的上次更新提交已恢复");
  // The two names are captured with initialisers because they come from a structured binding,
  // which C++17 does not let a lambda capture plainly.
  AssetComponent::GetRemoteBundlePackageVersionLog(package).OnCompleted(
      [run, package = package, crcRoad = crcRoad](const TextTask& fetched) {
        GuardedStep(run, [&] {
          const std::optional<std::string>& remote = fetched.Result();
          // A package without a usable remote log is left out and the next one is checked. If that
          // happens to every package, the run ends with NeedUpdate false.
          if (!remote) {
            AssetLogHelper::LogError("未找到远程分包: " + package);
            CheckNextPackage(run);
            return;
          }
          // Present only when the fetch verified a signature. The entry is moved out and erased,
          // so one fetch's hashes serve a single check.
          if (auto verified = VerifiedHashes().find(package); verified != VerifiedHashes().end()) {
            run->info->PackageFileHashes.Set(package, std::move(verified->second));
            VerifiedHashes().erase(verified);
          }
          CheckPackage(run, package, crcRoad, *remote);
        });
      });
}

// --- The CRC road's batches ------------------------------------------------------------------------------

struct CrcRoad {
  AssetComponent::UpdateRun info;
  std::string package;
  std::string remote;                   // owns the text the lines point into
  std::vector<std::string_view> lines;  // after the header, blank ones included
  // The first line that no batch has taken yet.
  size_t nextLine = 0;
  LoadTaskSource<std::monostate> result;
};

struct CrcBatch {
  std::shared_ptr<CrcRoad> road;
  size_t first = 0;
  std::vector<std::optional<bool>> fetch;  // per line of the batch, once its check completed
  size_t remaining = 0;                    // checks still running
  // Set by the first failing check. The others of the batch then only count down, because the
  // road's result is already settled.
  bool failed = false;
};

void RunNextBatch(const std::shared_ptr<CrcRoad>& road);

// Turns a finished batch into fetches and starts the next one. Blank lines were answered with
// false by CheckFileCRC, so they do not reach the line parser here.
void FinishBatch(const std::shared_ptr<CrcBatch>& batch) {
  CrcRoad& road = *batch->road;
  // Added in log order, whatever order the reads finished in.
  for (size_t i = 0; i < batch->fetch.size(); ++i)
    if (batch->fetch[i].value_or(false))
      AddFetch(*road.info, road.package, ParseVersionLogFile(road.lines[batch->first + i]));
  RunNextBatch(batch->road);
}

void RunNextBatch(const std::shared_ptr<CrcRoad>& road) {
  // A log with nothing after its header ends here on the first call.
  if (road->nextLine >= road->lines.size()) {
    road->result.SetResult({});
    return;
  }
  auto batch = std::make_shared<CrcBatch>();
  batch->road = road;
  batch->first = road->nextLine;
  // With 12 lines and nextLine at 10, this takes min(5, 2) = 2 lines.
  const size_t count = std::min(kCrcBatchSize, road->lines.size() - road->nextLine);
  // Moved on before the checks start: they may complete at once, and the end of the batch calls
  // this function again, which must then see the following lines.
  road->nextLine += count;
  batch->fetch.resize(count);
  // Holds the full count before the first check starts, so checks that complete at once cannot
  // bring it to zero early.
  batch->remaining = count;
  for (size_t i = 0; i < count; ++i) {
    AssetComponent::CheckFileCRC(std::string(road->lines[batch->first + i]), road->package)
        .OnCompleted([batch, i](const LoadTask<bool>& check) {
          // Every check counts down, whatever its outcome, so a batch always ends.
          --batch->remaining;
          if (batch->failed) return;
          try {
            batch->fetch[i] = check.Result();
          } catch (...) {
            batch->failed = true;
            batch->road->result.SetException(std::current_exception());
            return;
          }
          // The last check to complete ends the batch, whichever line it belongs to. An exception
          // while adding the fetches fails the road.
          if (batch->remaining == 0) Guarded(batch->road->result, [&] { FinishBatch(batch); });
        });
  }
}

}  // namespace

// --- The server's version log --------------------------------------------------------------------------------

LoadTask<std::optional<std::string>> AssetComponent::GetRemoteBundlePackageVersionLog(std::string bundlePackageName) {
  // Hashes of an earlier fetch must not pass for this one's (a fetch that verifies none stores none).
  VerifiedHashes().erase(bundlePackageName);
  LoadTaskSource<std::optional<std::string>> result;
  const CheckedPath url = RemotePackageLogUrl(bundlePackageName, kVersionLogsName);
  // A refused name is answered with none, as a failed download is, so the check leaves the package
  // out instead of failing as a whole.
  if (!url.Ok()) {
    AssetLogHelper::LogError(url.Error);
    result.SetResult(std::nullopt);
    return result.Task();
  }
  // Copied before the download, so a setting changed meanwhile does not alter how this fetch is
  // verified.
  const std::string keyText = AssetComponentConfig::VersionLogPublicKey;
  DownloadBundleHelper::DownloadDataByUrl(url.Path).OnCompleted(
      [result, package = bundlePackageName, keyText](const LoadTask<DownloadBundleHelper::Result>& fetched) {
        Guarded(result, [&] {
          const DownloadBundleHelper::Result& bytes = fetched.Result();
          if (!bytes) {
            AssetLogHelper::LogError(package + "获取更新索引列表失败");
            result.SetResult(std::nullopt);
            return;
          }
          std::string text(bytes->begin(), bytes->end());
          // Without a key the text is returned as fetched and no hashes are stored, so
          // CheckDeviceFiles does not run for this package.
          if (keyText.empty()) {
            result.SetResult(std::move(text));
            return;
          }
          const std::optional<Ed25519PublicKey> key = ParseEd25519PublicKey(keyText);
          // A key that cannot be parsed refuses the log; falling back to the unsigned way would
          // silently switch the check off.
          if (!key) {
            AssetLogHelper::LogError("VersionLogPublicKey is not a 32-byte Ed25519 key in base64 or hexadecimal");
            result.SetResult(std::nullopt);
            return;
          }
          const std::string sigUrl = RemotePackageLogUrl(package, kVersionLogSignatureName).Path;
          DownloadBundleHelper::DownloadDataByUrl(sigUrl).OnCompleted(
              [result, package, key = *key, text = std::move(text)](const LoadTask<DownloadBundleHelper::Result>& sig) {
                Guarded(result, [&] {
                  const DownloadBundleHelper::Result& signature = sig.Result();
                  // Once a key is set, a log without a signature is refused even though the log
                  // itself arrived.
                  if (!signature) {
                    AssetLogHelper::LogError(package + " 的版本索引没有签名 (" + std::string(kVersionLogSignatureName) +
                                             ")，拒绝更新");
                    result.SetResult(std::nullopt);
                    return;
                  }
                  const std::string hashesUrl = RemotePackageLogUrl(package, kFileHashesName).Path;
                  DownloadBundleHelper::DownloadDataByUrl(hashesUrl).OnCompleted(
                      [result, package, key, text,
                       signature = *signature](const LoadTask<DownloadBundleHelper::Result>& listed) {
                        Guarded(result, [&] {
                          const DownloadBundleHelper::Result& hashes = listed.Result();
                          // A missing hash list becomes empty text so the next two steps can run;
                          // the test of hashes below still refuses it.
                          const std::string hashText = hashes ? std::string(hashes->begin(), hashes->end()) : "";
                          // The signed data is built from the version log and the hash list
                          // together, so a list that belongs to another version does not pass with
                          // this log.
                          const std::string data = SignedVersionData(text, hashText);
                          const std::optional<FileHashes> parsed = ParseFileHashes(hashText);
                          if (!hashes || !parsed ||
                              !VerifyVersionLogSignature({reinterpret_cast<const uint8_t*>(data.data()), data.size()},
                                                         signature, key)) {
                            AssetLogHelper::LogError(package + " 的版本索引签名无效，拒绝更新");
                            result.SetResult(std::nullopt);
                            return;
                          }
                          // Stored before the result is set, because the waiting check looks for
                          // the hashes as soon as it gets the text.
                          VerifiedHashes()[package] = *parsed;
                          result.SetResult(text);
                        });
                      });
                });
              });
        });
      });
  return result.Task();
}

// --- The check ---------------------------------------------------------------------------------------------------

LoadTask<AssetComponent::UpdateRun> AssetComponent::CheckAllBundlePackageUpdate(PackageRoads bundlePackageNames) {
  auto run = std::make_shared<CheckRun>();
  run->info = std::make_shared<UpdateBundleDataInfo>();
  if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
    run->info->NeedUpdate = false;
    // Local mode points the writable path at the shipped folder, so paths built from either lead
    // to the same files.
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Local)
      AssetComponentConfig::SetHotfixPath(AssetComponentConfig::LocalBundlePath());
    else
      AssetLogHelper::LogError("AssetLoadMode = AssetLoadMode.Develop 只能在编辑器下运行");
    // Outside Build mode the task is complete on return, with NeedUpdate false and no package
    // looked at.
    return LoadTask<UpdateRun>::FromResult(run->info);
  }
  if (AssetComponentConfig::VersionLogPublicKey.empty())
    AssetLogHelper::Log("未配置版本索引公钥 (VersionLogPublicKey)：版本索引不做签名校验");
  run->info->UpdateTime = LocalUpdateTimeText();
  run->roads = std::move(bundlePackageNames);
  // The first step is guarded like the later ones, so a bad first package name fails the task and
  // is not thrown at the caller.
  GuardedStep(run, [&] { CheckNextPackage(run); });
  return run->result.Task();
}

// The version road. It compares the remote list with the CRC table, which CheckPackage filled from
// the device's CRC log and which is completed here from the shipped version log; no file contents
// are read.
SignalTask AssetComponent::CalcNeedUpdateBundle(const UpdateRun& info, std::string bundlePackageName,
                                                std::string remoteVersionLog, std::string localVersionLog) {
  SignalSource result;
  Guarded(result, [&] {
    // The parsed remote log goes into a shared_ptr so the callback still has it after this
    // function has returned.
    auto remote = std::make_shared<VersionLog>(HeaderStep(*info, bundlePackageName, remoteVersionLog, localVersionLog));
    ReadText(RequirePath(ShippedPackageFile(bundlePackageName, kVersionLogsName)))
        .OnCompleted([result, info, package = bundlePackageName, remote](const TextTask& read) {
          Guarded(result, [&] {
            const VersionLog shipped = ParseVersionLog(read.Result().value_or(std::string(kInitialVersionLog)));
            CrcTable& table = info->PackageCRCDictionary[package];
            StringMap<uint32_t> shippedCrc;
            // A shipped file counts as present with its shipped CRC unless an update recorded another.
            for (const VersionLogFile& file : shipped.Files) {
              // With 9 in the CRC log and 5 in the shipped log, the table keeps 9 while shippedCrc
              // holds 5; the test below needs both numbers.
              table.try_emplace(file.Name, file.Crc);
              shippedCrc.insert_or_assign(file.Name, file.Crc);
            }
            for (const VersionLogFile& file : remote->Files) {
              const auto recorded = table.find(file.Name);
              // No record, or a record with another CRC, settles it without looking at the disk.
              bool fetch = recorded == table.end() || recorded->second != file.Crc;
              if (!fetch) {
                // The recorded CRC is right, but something must back it: either the shipped copy
                // has that CRC or a writable copy exists. With record 9, remote 9, shipped 5 and
                // the writable file deleted, the file is fetched again.
                const auto inShipped = shippedCrc.find(file.Name);
                const bool shippedMatches = inShipped != shippedCrc.end() && inShipped->second == recorded->second;
                fetch = !shippedMatches && !FileExists(RequirePath(WritablePackageFile(package, file.Name)));
              }
              if (fetch) AddFetch(*info, package, file);
            }
            result.SetResult({});
          });
        });
  });
  return result.Task();
}

// The CRC road. It works out the CRC of the files themselves in batches and leaves the CRC table
// out of the decision, at the cost of reading each listed file.
SignalTask AssetComponent::CalcNeedUpdateBundleFileCRC(const UpdateRun& info, std::string bundlePackageName,
                                                       std::string remoteVersionLog, std::string localVersionLog) {
  auto road = std::make_shared<CrcRoad>();
  Guarded(road->result, [&] {
    // Called for its effects on info and because it parses the whole remote log, so a malformed
    // one fails before any file is read. It needs the texts, so it comes before the moves.
    HeaderStep(*info, bundlePackageName, remoteVersionLog, localVersionLog);
    road->info = info;
    road->package = std::move(bundlePackageName);
    road->remote = std::move(remoteVersionLog);
    // Split after the move: the views must point into the road's own string, as views into the
    // parameter could dangle once it is moved from or destroyed.
    road->lines = SplitLines(road->remote);
    // SplitLines returns at least one line, so there is a first element to remove.
    road->lines.erase(road->lines.begin());  // the header
    RunNextBatch(road);
  });
  return road->result.Task();
}

LoadTask<bool> AssetComponent::CheckFileCRC(std::string remoteVersionDataLine, std::string bundlePackageName) {
  LoadTaskSource<bool> result;
  Guarded(result, [&] {
    // Blank lines, such as the one after a final line break, name no file and need no fetch.
    if (IsBlank(remoteVersionDataLine)) {
      result.SetResult(false);
      return;
    }
    const VersionLogFile file = ParseVersionLogFile(remoteVersionDataLine);
    const std::string location = RequirePath(BundleFileExistPath(bundlePackageName, file.Name));
    GetFileCRC32(location).OnCompleted([result, listed = file.Crc](const LoadTask<std::optional<uint32_t>>& crc) {
      Guarded(result, [&] {
        // With 7 listed, a copy whose CRC is 7 gives false; 8, or no CRC at all, gives true.
        const std::optional<uint32_t>& current = crc.Result();
        // A copy that cannot be read is fetched, whatever CRC the log lists.
        result.SetResult(!current || *current != listed);
      });
    });
  });
  return result.Task();
}

}  // namespace Vessa
