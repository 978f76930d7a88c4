#pragma once
// LogViewer: captures every message of the engine's log, from any thread, and shows it on demand as an
// overlay of the immediate-mode GUI pass (ui/immediate/immediate_gui.h), drawn while the relay component
// LogViewerGUI is on its object: a toolbar, the entries (collapsed by identical text and stack trace,
// filtered by kind and search text), the selected entry's stack trace, a frame-rate and memory graph, an
// information page, and a debug page reaching the game's singletons through BattleOutPut's hooks.
//
// Capture runs on whichever thread logs and only appends to a locked list; each frame swaps that list out
// under the lock and adds its entries outside it, so a line logged while adding (the memory-cap notice, an
// "OnLog" answer, a failure) waits for the next frame instead of deadlocking or being lost.
//
// The debug page calls any public method of the game's singletons, so it and its toolbar button exist
// only while BattleOutPut::DebugHooksEnabled (the application's "debug" setting) is on.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/object_id.h"
#include "engine/vector2.h"
#include "game/debug/log_viewer_images.h"
#include "game/debug/multi_key_dictionary.h"

namespace Kavra::Game {

class LogViewer final : public Engine::Component {
 public:
  enum class _LogType : int32_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
  enum class ReportView { None = 0, Logs = 1, Info = 2, Snapshot = 3, HotDo = 4 };
  enum class DetailView { None = 0, StackTrace = 1, Graph = 2 };

  using Text = std::shared_ptr<const std::string>;  // one shared copy per distinct text
  struct Log {
    int32_t count = 1;
    _LogType logType = _LogType::Log;
    Text condition;
    Text stacktrace;
    int32_t sampleId = 0;
    // 12 + 2 × (length of condition + length of stack trace), lengths in UTF-16 units.
    float GetMemoryUsage() const;
  };
  struct Sample {
    float time = 0;
    uint8_t loadedScene = 0;
    float memory = 0;
    float fps = 0;
    std::string fpsText;
    static constexpr int MemSize = 13;
  };

  // The messages sent to the viewer's own object (no receiver needed).
  static constexpr std::string_view OnPreStartMessage = "OnPreStart";
  static constexpr std::string_view OnShowMessage = "OnShowLogViewer";
  static constexpr std::string_view OnHideMessage = "OnHideLogViewer";
  static constexpr std::string_view OnLogMessage = "OnLog";
  // Stored settings are "<prefix>_<name>".
  static constexpr std::string_view SettingsPrefix = "LogViewer";

  // The debug page's calls; by default APIs::BattleOutPut's hooks.
  struct HotDoHooks {
    std::function<void(const std::string& className, const std::string& funName)> TestHotDoFun;
    std::function<std::string(const std::string& className)> TestHotDoFun_GetFun;
    std::function<std::string(const std::string& className, const std::string& fieldName)> TestHotDoField;
    std::function<void()> HotDoSaveBattleRecord;
  };
  static HotDoHooks DefaultHooks();
  HotDoHooks hooks = DefaultHooks();

  static void Register();
  // Whether a viewer lives (one at a time).
  static bool Created();

  // Opens the overlay: show on, view Logs, a LogViewerGUI on the object, the show message. Game code's
  // face reaches it as the message "DoShow".
  void DoShow();
  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override;
  // Closes it (the toolbar's "Hide logs").
  void Hide();
  // Draws the overlay into the GUI pass; LogViewerGUI calls it.
  void OnGUIDraw();
  float TotalMemUsage() const { return logsMemUsage + graphMemUsage; }
  // Replaces "<data>/logs.txt": per entry its kind, "\n", text, "\n", stack trace and a line break.
  void SaveLogsToDevice();
  void Clear();

  // What the capture does on any thread: one entry for the next frame.
  void Capture(const std::string& condition, const std::string& stacktrace, Engine::LogType type);

  // --- State ------------------------------------------------------------------------------------------
  std::vector<Sample> samples;
  std::vector<std::shared_ptr<Log>> logs, collapsedLogs, currentLog;
  MultiKeyDictionary<std::string, std::string, std::shared_ptr<Log>> logsDic;
  std::unordered_map<std::string, Text> cachedString;
  std::shared_ptr<Log> selectedLog;

  int32_t numOfLogs = 0, numOfLogsWarning = 0, numOfLogsError = 0;
  int32_t numOfCollapsedLogs = 0, numOfCollapsedLogsWarning = 0, numOfCollapsedLogsError = 0;
  float logsMemUsage = 0, graphMemUsage = 0;
  float maxSize = 20;
  float gcTotalMemory = 0;

  // Display settings (stored).
  ReportView currentView = ReportView::Logs;
  bool show = false, collapse = false, clearOnNewSceneLoaded = false;
  bool showTime = false, showScene = false, showMemory = false, showFps = false, showGraph = false;
  bool showLog = true, showWarning = true, showError = true;
  std::string filterText;
  float size[2] = {32, 32};
  bool showClearOnNewSceneLoadedButton = true, showTimeButton = true, showSceneButton = true, showMemButton = true,
       showFpsButton = true, showSearchText = true, showCopyButton = true, showSaveButton = true;
  int32_t numOfCircleToShow = 1;
  float graphSize = 4;

  Images images;
  std::string buildDate, logDate, UserData, currentScene;
  std::string deviceModel, deviceType, deviceName, graphicsMemorySize, maxTextureSize, systemMemorySize;
  std::string HotDo_ClassName, HotDo_FunName, HotDo_Field, funGroupStr, fieldOutputStr;
  float fps = 0;
  std::string fpsText;
  int frames = 0;
  bool firstTime = true;
  float lastUpdate = 0;

  // Scene names by build index, filled as scenes become active.
  static inline std::vector<std::string> scenes;
  // The scene name of a sample; a scene outside the build (index −1, stored as 255) gives this.
  static constexpr std::string_view NoBuildScene = "(scene not in build)";
  std::string SceneNameOf(const Sample& sample) const;

  // Reads and writes the display settings.
  void LoadSettings();
  void SaveSettings() const;

 protected:
  void OnWake() override;
  void OnStart() override;
  void OnEnabled() override;
  void OnUpdate() override;
  void OnDestroyed() override;
  void OnApplicationQuit() override;

 private:
  struct Pending {
    Engine::LogType type;
    std::string condition, stacktrace;
  };
  struct ThreadedLogs {
    std::mutex mutex;
    std::vector<Pending> list;
  };

  void Initialise();
  void AddLog(const std::string& condition, const std::string& stacktrace, _LogType type);
  Text Shared(const std::string& text, float& added);
  Sample TakeSample() const;
  bool Shown(const Log& log) const;
  void Refilter();
  void DrainThreadedLogs();
  void CountFrame();
  // The open gesture: while closed and the pointer is held, its path sampled every 10 pixels; true once
  // the path has turned through numOfCircleToShow full circles.
  bool WatchGesture();

  void DrawToolbar();
  void DrawLogs();
  void DrawStack();
  void DrawInfo();
  void DrawHotDo();
  void DrawRowDetails(const Log& log);
  void RunHook(const char* what, const std::function<void()>& call);

  // The living viewer; an engine reset frees it without callbacks, so it is looked up, not flagged.
  static inline Engine::ObjectId created{};
  bool owner_ = false;  // this instance is the one recorded in `created`
  std::shared_ptr<ThreadedLogs> threadedLogs_ = std::make_shared<ThreadedLogs>();
  int listener_ = 0, sceneListener_ = 0;
  bool scrollToEnd_ = false;
  std::vector<Engine::Vector2> gesture_;
  float turned_ = 0;  // degrees the sampled path has turned
};

// The relay that exists only while the viewer is shown: it draws the viewer in each GUI pass.
class LogViewerGUI final : public Engine::Component {
 public:
  static void Register();

 protected:
  void OnWake() override;
  void OnLateUpdate() override;

 private:
  LogViewer* viewer_ = nullptr;
};

}  // namespace Kavra::Game
