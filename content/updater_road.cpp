// The update road: check, decide, ask, download, initialise, load the game scene.

#include <filesystem>
#include <system_error>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/asset_mgr.h"
#include "content/base_updater.h"
#include "content/message_box.h"
#include "content/start_report.h"
#include "content/update_bundle_data_info.h"
#include "content/updater.h"
#include "core/log.h"
#include "core/tools.h"
#include "engine/application.h"
#include "engine/log.h"

namespace Kavra::Core {
namespace {

using Vessa::AssetComponent;
using Vessa::AssetComponentConfig;
using Vessa::AssetLoadMode;
using Vessa::LoadTask;
using Vessa::LoadTaskSource;

// One run of the road.
struct Road {
  // Callbacks share the road through a pointer to const, so these values stay fixed from the first
  // check to the scene load.
  std::string package;
  std::shared_ptr<IUpdater> updater;
  // None means the package is not encrypted; UpdatePackage leaves it unset when given an empty
  // key.
  std::optional<std::string> key;
  std::string nextScene;
};
using RoadRef = std::shared_ptr<const Road>;

bool IsBuild() { return AssetComponentConfig::AssetLoadMode == AssetLoadMode::Build; }

// LogCurrentException needs an exception being handled, so the stored one is thrown again and
// caught here.
void LogFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (...) {
    Engine::Debug::LogCurrentException();
  }
}

// Index 0 picks the local version and 1 the remote one. A missing run or an unknown package gives
// -1, which callers treat as no version.
int32_t VersionOf(const Updater::UpdateRun& run, const std::string& package, size_t index) {
  if (!run) return -1;
  auto pair = run->GetVersion(package);
  return pair ? (*pair)[index] : -1;
}

// The road ends at the server-error dialog; `outcome` says why, for the host's report.
void ShowServerError(const RoadRef& road, StartOutcome outcome = StartOutcome::UpdateFailed) {
  // Recorded before the dialog opens, so the outcome is known even if nobody answers it.
  StartReport::Record(outcome);
  auto box = MessageBox::Show("错误", "无法获取服务器信息", "返回", "退出");
  // The callback holds the road, which keeps the reporter alive until the user answers.
  box->onComplete = [road](MessageBox::EventId id) {
    if (id == MessageBox::EventId::Ok)
      road->updater->OnUpdateFinish(false);
    else
      Updater::Quit();
  };
}

void LoadNextScene(const RoadRef& road) {
  // Success is reported before the scene load starts, so it says the package is ready, not that
  // the game scene is active.
  road->updater->OnUpdateFinish(true);
  if (road->nextScene.empty()) return;
  road->updater->OnMessage("加载场景");
  // The load callbacks need only the reporter, and their own share of it keeps it alive until
  // loading ends.
  std::shared_ptr<IUpdater> updater = road->updater;
  AssetMgr::LoadSceneAsync(
      road->nextScene, false, road->package, [updater](float progress) { updater->OnLoadSceneProgress(progress); },
      [updater](Engine::SceneLoadOperation&) { updater->OnLoadSceneFinish(); });
}

// The finishing step: the package is initialised from what the device holds now.
void Finish(const RoadRef& road, std::string_view text) {
  // Fills the bar even when nothing was downloaded and no progress was reported before.
  road->updater->OnProgress(1);
  road->updater->OnMessage(text);
  // A start scene brought back by a hot reload finds the package registered: read it again, so that files
  // fetched since are the ones loaded.
  if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Develop && AssetComponent::FindPackage(road->package))
    AssetComponent::UnInitialize(road->package);
  AssetComponent::Initialize(road->package, road->key).OnCompleted([road](const LoadTask<bool>& task) {
    // Stays false when the task failed, so an exception and a plain false result take the same
    // path below.
    bool ready = false;
    if (task.IsFaulted())
      LogFailure(task.Failure());
    else
      ready = task.Result();
    // Develop goes on to the next scene even when initialisation did not succeed; the other modes
    // stop at the dialog.
    if (!ready && AssetComponentConfig::AssetLoadMode != AssetLoadMode::Develop) {
      Log::PrintError(Engine::LogArg("更新失败: 分包初始化失败 " + road->package));
      ShowServerError(road, StartOutcome::PackageFailed);
      return;
    }
    LoadNextScene(road);
  });
}

// `asked` only chooses the progress text: with the speed after the user agreed, percentage alone
// otherwise. The download and its ending are the same for both.
void Download(const RoadRef& road, const Updater::UpdateRun& run, bool asked, std::string doneText) {
  // The run stores the progress callback, so a strong pointer inside it would make the run own
  // itself and never be freed.
  std::weak_ptr<Vessa::UpdateBundleDataInfo> weak = run;
  std::shared_ptr<IUpdater> updater = road->updater;
  run->AddProgressCallback([weak, updater, asked](float percent) {
    auto info = weak.lock();
    if (!info) return;
    updater->OnMessage(asked ? Updater::AskedProgressText(info->DownLoadSpeed(), percent)
                             : Updater::SilentProgressText(percent));
    // The download counts in percent while reporters expect a fraction: 12.5 becomes 0.125.
    updater->OnProgress(percent / 100);
  });
  // Capturing the run here keeps it alive until the download completes, so the weak pointer above
  // can still be locked meanwhile.
  AssetComponent::DownLoadUpdate(run).OnCompleted([road, doneText, run](const LoadTask<bool>& task) {
    bool done = false;
    if (task.IsFaulted())
      LogFailure(task.Failure());
    else
      done = task.Result();
    if (!done) {
      Log::PrintError(Engine::LogArg("更新失败: 下载未完成 " + road->package));
      ShowServerError(road);
      return;
    }
    Finish(road, doneText);
  });
}

// Chooses how the road goes on. The run may be null outside Build, after a failed check; the
// remote version is then -1 and the road goes straight to Finish.
void Decide(const RoadRef& road, const Updater::UpdateRun& run) {
  const int32_t remote = VersionOf(run, road->package, 1);
  if (remote < 0 && IsBuild()) {
    ShowServerError(road);
    return;
  }
  if (remote < 0) Log::PrintWarning(Engine::LogArg(std::string_view("非Build模式会忽略版本索引")));
  road->updater->OnVersion(Updater::VersionText(remote));
  Engine::Debug::Log(Engine::LogArg("ver = " + std::to_string(remote) + "  取余100 = " + std::to_string(remote % 100)));
  // The null test must come first. Past this block the run exists, the mode is Build and the
  // remote version is at least 0.
  if (!run || !run->NeedUpdate || !IsBuild()) {
    Finish(road, "下载完成");
    return;
  }
  // Only logs to repair (an earlier update cut short, damaged logs): nothing to ask about.
  if (remote % 100 == 0 || run->NeedDownLoadBundleCount == 0) {
    // A remote version of 300 leaves remainder 0 and downloads without asking; 301 with bundles to
    // fetch goes on to the dialog.
    Download(road, run, false, "解压完毕");
    return;
  }
  const std::string size = Tools::GetDisplaySize(static_cast<float>(run->NeedUpdateSize));
  road->updater->OnMessage("需要更新, 大小: " + size);
  auto box = MessageBox::Show(
      "提示", "发现" + std::to_string(run->NeedDownLoadBundleCount) + "个资源有更新，总计需要下载 " + size, "下载",
      "退出");
  // Holds the run as well as the road, so the download uses the same check result the dialog
  // described. Every answer except No starts it.
  box->onComplete = [road, run](MessageBox::EventId id) {
    if (id == MessageBox::EventId::No) {
      Updater::Quit();
      return;
    }
    Download(road, run, true, "下载完成");
  };
}

// Accepts a single path component only, because ClearPackage joins the name to the data folder and
// deletes the result. "Main" passes; "a/b", ".." and "C:" do not, and an empty name would mean the
// data folder itself.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

LoadTask<Updater::UpdateRun> Updater::CheckPackage(std::string bundlePackageName, bool checkCRC) {
  return AssetComponent::CheckAllBundlePackageUpdate({{std::move(bundlePackageName), checkCRC}});
}

namespace {

// With a run at hand the answer is a finished task. Otherwise a check without CRC is started and
// the task completes when that check does.
LoadTask<int32_t> PackageVersion(std::string package, Updater::UpdateRun run, size_t index) {
  if (run) return LoadTask<int32_t>::FromResult(VersionOf(run, package, index));
  LoadTaskSource<int32_t> result;
  Updater::CheckPackage(package, false).OnCompleted([result, package, index](const LoadTask<Updater::UpdateRun>& task) {
    // A failed check is passed on as a failure, so the caller can tell it from -1, which means the
    // check found no version.
    if (task.IsFaulted())
      result.SetException(task.Failure());
    else
      result.SetResult(VersionOf(task.Result(), package, index));
  });
  return result.Task();
}

}  // namespace

LoadTask<int32_t> Updater::GetLocalPackageVersion(std::string bundlePackageName, UpdateRun package) {
  return PackageVersion(std::move(bundlePackageName), std::move(package), 0);
}

LoadTask<int32_t> Updater::GetRemotePackageVersion(std::string bundlePackageName, UpdateRun package) {
  return PackageVersion(std::move(bundlePackageName), std::move(package), 1);
}

void Updater::UpdatePackage(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC,
                            UpdateRun package, std::string key, std::string nextScene) {
  if (!updater) {
    Log::PrintError(
        Engine::LogArg(std::string_view("Updater: an update road needs a reporter; its reports are dropped.")));
    // A BaseUpdater without callbacks stands in, so the later steps can call the reporter without
    // testing for null.
    updater = std::make_shared<BaseUpdater>();
  }
  auto road = std::make_shared<Road>();
  road->package = std::move(bundlePackageName);
  road->updater = std::move(updater);
  if (!key.empty()) road->key = std::move(key);
  road->nextScene = std::move(nextScene);
  // From here on the road is shared as const; fill in its fields before this line.
  RoadRef shared = road;

  // Dialogs still open from earlier are disposed of before this road can show its own.
  MessageBox::Dispose();
  if (package) {
    Decide(shared, package);
    return;
  }
  CheckPackage(road->package, checkCRC).OnCompleted([shared](const LoadTask<UpdateRun>& task) {
    if (task.IsFaulted()) {
      LogFailure(task.Failure());
      // Without a check result Build cannot tell what to fetch and stops at the dialog. The other
      // modes go on with a null run and use what the device holds.
      if (IsBuild()) {
        ShowServerError(shared);
        return;
      }
      Decide(shared, nullptr);
      return;
    }
    Decide(shared, task.Result());
  });
}

void Updater::UpdatePackage(std::string bundlePackageName, bool checkCRC, UpdateRun package, std::string key,
                            std::string nextScene, std::function<void(std::string_view)> onMessage,
                            std::function<void(float)> onProgress, std::function<void(std::string_view)> onVersion,
                            std::function<void(float)> onLoadSceneProgress, std::function<void()> onLoadSceneFinished,
                            std::function<void(bool)> onUpdateFinished) {
  // Wraps the callbacks in one reporter and hands over to the main overload, so both forms follow
  // the same road.
  UpdatePackage(std::move(bundlePackageName),
                std::make_shared<BaseUpdater>(std::move(onMessage), std::move(onProgress), std::move(onVersion),
                                              std::move(onLoadSceneProgress), std::move(onLoadSceneFinished),
                                              std::move(onUpdateFinished)),
                checkCRC, std::move(package), std::move(key), std::move(nextScene));
}

void Updater::ClearPackage(std::string bundlePackageName) {
  if (!IsPlainName(bundlePackageName)) {
    Log::PrintError(Engine::LogArg("ClearPackage: 不是分包名: " + bundlePackageName));
    return;
  }
  auto box = MessageBox::Show("提示", "确定要删除缓存吗", "确定", "取消");
  box->onComplete = [name = std::move(bundlePackageName)](MessageBox::EventId id) {
    // Deletes only on an explicit Ok; any other answer leaves the folder alone.
    if (id != MessageBox::EventId::Ok) return;
    std::filesystem::path folder = std::filesystem::path(Engine::Application::WritableDataFolder()) / name;
    // The error_code overloads report problems without throwing out of the dialog callback. A
    // folder that does not exist ends quietly on the next line, since there is nothing to delete.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::remove_all(folder, ec);
    // Removal can stop partway, so after this error some of the package's files may already be
    // gone.
    if (ec) Log::PrintError(Engine::LogArg("ClearPackage: " + folder.string() + ": " + ec.message()));
  };
}

void Updater::Quit() { Engine::Application::Quit(); }

}  // namespace Kavra::Core
