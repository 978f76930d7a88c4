// AssetComponent: read locations, package initialisation and teardown, the package table, engine reset.

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <utility>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/asset_log_helper.h"
#include "content/bundle_runtime_info.h"
#include "content/load_handler.h"
#include "content/package_paths.h"
#include "content/timer_await.h"
#include "content/verify_helper.h"
#include "engine/bundle.h"
#include "engine/web_request.h"

namespace Vessa {

namespace {

bool IsDevelop() { return AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop; }

struct PackageLog {
  std::string_view name;
  const char* missing;  // the error line's start, followed by the package name
};

// The position in this array is the reading order and also selects the parser in ReadLog(): 0 file
// logs, 1 depend logs, anything later group logs. Reordering or extending it requires changing
// that switch as well.
constexpr std::array<PackageLog, 3> kPackageLogs = {{
    {kFileLogsName, "初始化分包未找到FileLogs 分包名: "},
    {kDependLogsName, "初始化分包未找到DependLogs 分包名: "},
    {kGroupLogsName, "初始化分包未找到GroupLogs 分包名: "},
}};

}  // namespace

CheckedPath AssetComponent::BundleFileExistPath(std::string_view bundlePackageName, std::string_view fileName) {
  return PackageFileReadLocation(bundlePackageName, fileName);
}

// --- The package table -----------------------------------------------------------------------------------

BundleRuntimeInfo* AssetComponent::FindPackage(std::string_view bundlePackageName) {
  // A linear search is enough to be exact, because Initialize() refuses a name that is already in
  // the table and so at most one entry matches.
  for (const auto& info : bundleNameToRuntimeInfo_)
    if (info->BundlePackageName == bundlePackageName) return info.get();
  return nullptr;
}

// Compares the object and not the name. If a package is torn down and initialised again under the
// same name, the callbacks of the first run still hold the old object, get false here and leave
// the new package alone.
bool AssetComponent::IsRegistered(const std::shared_ptr<BundleRuntimeInfo>& info) {
  return std::find(bundleNameToRuntimeInfo_.begin(), bundleNameToRuntimeInfo_.end(), info) !=
         bundleNameToRuntimeInfo_.end();
}

// Returns copies of the names, so callers can remove packages while walking the list.
std::vector<std::string> AssetComponent::PackageNames() {
  std::vector<std::string> names;
  for (const auto& info : bundleNameToRuntimeInfo_) names.push_back(info->BundlePackageName);
  return names;
}

BundleRuntimeInfo* AssetComponent::GetBundleRuntimeInfo(std::string_view bundlePackageName) {
  // Develop mode is only reported here; the search still takes place, and a package that is not
  // found adds a second error line.
  if (IsDevelop()) AssetLogHelper::LogError("资源加载Develop模式只能在编辑器下运行");
  BundleRuntimeInfo* info = FindPackage(bundlePackageName);
  if (!info) AssetLogHelper::LogError("初始化的分包里没有这个分包: " + std::string(bundlePackageName));
  return info;
}

// --- Initialisation ----------------------------------------------------------------------------------------

LoadTask<bool> AssetComponent::Initialize(std::string_view bundlePackageName, std::optional<std::string> secretKey) {
  // A false result covers Develop mode, a repeated name, a log that cannot be located or fetched,
  // and a teardown during the reading. A log that fails to parse sets an exception on the task
  // instead.
  if (IsDevelop()) {
    AssetLogHelper::Log("AssetLoadMode = Develop 不需要初始化Bundle配置文件");
    return LoadTask<bool>::FromResult(false);
  }
  if (FindPackage(bundlePackageName)) {
    AssetLogHelper::LogError(std::string(bundlePackageName) + " 重复初始化");
    return LoadTask<bool>::FromResult(false);
  }
  // Registered at once and whatever happens below: a failed package refuses a second initialisation
  // until it is torn down.
  auto info = std::make_shared<BundleRuntimeInfo>(std::string(bundlePackageName), secretKey);
  bundleNameToRuntimeInfo_.push_back(info);
  LoadTaskSource<bool> result;
  ReadLog(info, 0, result);
  return result.Task();
}

// Handles one log per call and calls itself with the next index from the request's callback, so
// the logs are read strictly one after another. Traced: indexes 0, 1 and 2 fetch and parse; index
// 3 equals the array's size, so the shader bundle is loaded and then the result is set. A failure
// at any index settles the result and ends the chain.
void AssetComponent::ReadLog(const std::shared_ptr<BundleRuntimeInfo>& info, size_t logIndex,
                             const LoadTaskSource<bool>& result) {
  const std::string& name = info->BundlePackageName;
  if (logIndex == kPackageLogs.size()) {
    // The result is true whatever came of the shader bundle, since LoadShader() completes normally
    // without one.
    LoadShader(name).OnCompleted([result](const SignalTask&) { result.SetResult(true); });
    return;
  }
  const PackageLog& log = kPackageLogs[logIndex];
  CheckedPath location = BundleFileExistPath(name, log.name);
  if (!location.Ok()) {
    AssetLogHelper::LogError(location.Error);
    AssetLogHelper::LogError(log.missing + name);
    result.SetResult(false);
    return;
  }
  // The callback shares ownership of the package data, which therefore stays valid even if the
  // package leaves the table during the request.
  Engine::WebRequests::Get(location.Path)->OnCompleted([info, logIndex, result](Engine::WebRequest& request) {
    const PackageLog& log = kPackageLogs[logIndex];
    if (!IsRegistered(info)) {  // torn down while its logs were read
      request.Dispose();
      result.SetResult(false);
      return;
    }
    if (!request.Error().empty()) {
      AssetLogHelper::LogError(log.missing + info->BundlePackageName);
      request.Dispose();
      result.SetResult(false);
      return;
    }
    // The text is copied out first because the request is disposed before parsing starts.
    const std::string text(request.Text());
    request.Dispose();
    try {
      switch (logIndex) {
        case 0: info->ReadFileLogs(text); break;
        case 1: info->ReadDependLogs(text); break;
        default: info->ReadGroupLogs(text); break;
      }
    } catch (...) {
      // Passes a parser's exception to whoever awaits the initialisation instead of letting it
      // escape into the request's callback. The package stays in the table, as after the other
      // failures.
      result.SetException(std::current_exception());
      return;
    }
    ReadLog(info, logIndex + 1, result);
  });
}

// Completion of the task only says that this step is over. An unusable location, a missing bundle
// and a failed creation all complete it normally, so callers look at the package's Shader to learn
// the outcome.
SignalTask AssetComponent::LoadShader(std::string_view bundlePackageName) {
  // Searched by hand because the callbacks need shared ownership, which the raw pointer from
  // FindPackage() cannot give.
  std::shared_ptr<BundleRuntimeInfo> info;
  for (const auto& registered : bundleNameToRuntimeInfo_)
    if (registered->BundlePackageName == bundlePackageName) info = registered;
  // Loaded once: a second creation of the same bundle would be refused and lose the loaded one.
  if (!info || info->Shader) return SignalTask::FromResult({});
  CheckedPath location = BundleFileExistPath(bundlePackageName, ShaderBundleName(bundlePackageName));
  if (!location.Ok()) {
    AssetLogHelper::LogError(location.Error);
    return SignalTask::FromResult({});
  }
  SignalSource done;
  VerifyHelper::GetDecryptDataAsync(location.Path, nullptr, info->Cipher(),
                                    [info, done](std::optional<std::vector<uint8_t>> data) {
                                      if (!data) {  // no shader bundle: no failure
                                        done.SetResult({});
                                        return;
                                      }
                                      Engine::Bundle::LoadFromMemoryAsync(std::move(*data))
                                          ->OnCompleted([info, done](Engine::BundleCreateRequest& request) {
                                            Engine::Bundle* bundle = request.GetBundle();
                                            // Both conditions are checked again because decrypting
                                            // and creating take time: the package may have been
                                            // torn down, or another load may have stored its
                                            // bundle first. A bundle that is not stored has no
                                            // owner here and must be unloaded.
                                            if (IsRegistered(info) && !info->Shader)
                                              info->Shader = bundle;
                                            else if (bundle)  // its package is gone
                                              bundle->Unload(true);
                                            done.SetResult({});
                                          });
                                    });
  return done.Task();
}

// --- Teardown ------------------------------------------------------------------------------------------------

void AssetComponent::UnInitialize(std::string_view bundlePackageName) {
  if (IsDevelop()) {
    AssetLogHelper::Log("AssetLoadMode = Develop 无法取消初始化分包");
    return;
  }
  // The waiting entries are left to ForceUnLoadAll(), which unloads those of all packages and not
  // just of this one.
  TearDown(bundlePackageName, false);
  ForceUnLoadAll();
}

// Unloads only this package's waiting entries; those of other packages stay in the unload cycle.
void AssetComponent::UnInitializePackage(std::string_view bundlePackageName) { TearDown(bundlePackageName, true); }

void AssetComponent::UnInitializeAll() {
  if (IsDevelop()) {
    AssetLogHelper::Log("AssetLoadMode = Develop 无法取消初始化分包");
    return;
  }
  // The waiting pool is emptied once after the loop instead of once for each package.
  for (const std::string& name : PackageNames()) TearDown(name, false);
  ForceUnLoadAll();
}

// Releases the handles first, then the shader bundle, then the waiting entries if asked to. The
// package leaves the table last, so FindPackage() still finds it while its handles unload.
void AssetComponent::TearDown(std::string_view bundlePackageName, bool unloadWaiting) {
  std::shared_ptr<BundleRuntimeInfo> info;
  for (const auto& registered : bundleNameToRuntimeInfo_)
    if (registered->BundlePackageName == bundlePackageName) info = registered;
  if (!info) {
    AssetLogHelper::LogError("找不到要取消初始化的分包: " + std::string(bundlePackageName));
    return;
  }
  std::vector<std::shared_ptr<LoadHandlerBase>> handles;
  // The handles are copied because UnLoad() takes them out of the table being walked; the copies
  // also keep them alive until the loop is done.
  for (const auto& [id, handle] : info->UnLoadHandler) handles.push_back(handle);
  for (const auto& handle : handles) handle->UnLoad();
  info->AllAssetLoadHandler.clear();
  if (Engine::Bundle* shader = info->Shader.Get()) shader->Unload(true);
  info->Shader = nullptr;
  // Its released entries wait under names a new initialisation of the package would load again.
  if (unloadWaiting) UnloadWaitingOf(*info);
  bundleNameToRuntimeInfo_.erase(std::remove(bundleNameToRuntimeInfo_.begin(), bundleNameToRuntimeInfo_.end(), info),
                                 bundleNameToRuntimeInfo_.end());
}

// --- Engine reset ----------------------------------------------------------------------------------------------

void AssetComponent::Reset() {
  // Drops the table and both pools without calling UnLoad() on any handle or entry, then puts the
  // timer, tokens and helpers back to their starting state.
  bundleNameToRuntimeInfo_.clear();
  preUnLoadPool_.Clear();
  trueUnLoadPool_.Clear();
  timer_ = 0;
  // Destroyed once the list is empty: what the actions hold may remove further actions.
  const DownLoadActionList dropped = std::exchange(DownLoadActions(), {});
  // Tokens start from 1 again, so a token handed out before the reset must not be used afterwards:
  // it could equal that of a new action.
  nextDownLoadToken_ = 1;
  TimeAwaitHelper::Reset();
  LoadHandlerFactory::Reset();
  HandlerIdHelper::Reset();
}

}  // namespace Vessa
