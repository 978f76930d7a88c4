/*
 * Collects engine log messages, turns them into counted and filterable entries, and controls when
 * the overlay over them opens and closes. A message goes from the listener into a locked queue,
 * and OnUpdate drains that queue into AddLog, which stores the entry with a sample of the frame's
 * state. AddLog keeps two views of the same entries, one with every message and one with a single
 * entry per distinct text and stack trace, and Refilter rebuilds the visible list from one of
 * them. Only the instance that Initialise marks as owner listens, updates and saves settings; a
 * second one destroys its own object. Display settings are loaded while waking and stored when the
 * application quits.
 */
#include "game/debug/log_viewer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

#include "bridge/utf8_text.h"
#include "engine/application.h"
#include "engine/ascii_text.h"
#include "engine/atomic_file.h"
#include "engine/component_registry.h"
#include "engine/exception.h"
#include "engine/fixed_text.h"
#include "engine/game_time.h"
#include "engine/number_text.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/stored_settings.h"
#include "game/debug/battle_out_put.h"
#include "ui/input.h"

namespace Kavra::Game {

namespace {

constexpr float kMb = 1024.0f * 1024.0f;

// The cast carries the number over unchanged, so Engine::LogType and _LogType must give the same
// kinds the same values.
LogViewer::_LogType KindOf(Engine::LogType type) { return static_cast<LogViewer::_LogType>(static_cast<int>(type)); }

std::string Key(std::string_view name) { return std::string(LogViewer::SettingsPrefix) + "_" + std::string(name); }

bool ReadFlag(std::string_view name, bool fallback) {
  // Only a stored 1 reads as true; a missing key gives the fallback.
  return Engine::StoredSettings::GetInt(Key(name), fallback ? 1 : 0) == 1;
}
void WriteFlag(std::string_view name, bool value) { Engine::StoredSettings::SetInt(Key(name), value ? 1 : 0); }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Engine::AsciiLower(c);
  return lower;
}

}  // namespace

float LogViewer::Log::GetMemoryUsage() const {
  // What the runtime counts as a text's length: UTF-16 code units.
  const size_t chars =
      (condition ? Core::Utf16Length(*condition) : 0) + (stacktrace ? Core::Utf16Length(*stacktrace) : 0);
  // For example, a 10-unit message with a 20-unit stack trace counts as 12 + 2 × 30 = 72 bytes.
  return static_cast<float>(12 + 2 * chars);
}

LogViewer::HotDoHooks LogViewer::DefaultHooks() {
  // The lambdas fill HotDoHooks by position, so their order must follow the order of its fields.
  return {[](const std::string& c, const std::string& f) { APIs::BattleOutPut::TestHotDoFun(c, f); },
          [](const std::string& c) { return APIs::BattleOutPut::TestHotDoFun_GetFun(c); },
          [](const std::string& c, const std::string& f) { return APIs::BattleOutPut::TestHotDoField(c, f); },
          [] { APIs::BattleOutPut::HotDoSaveBattleRecord(); }};
}

bool LogViewer::Created() { return dynamic_cast<LogViewer*>(Engine::Object::Find(created)) != nullptr; }

void LogViewer::Register() {
  Engine::ComponentRegistry::Get().Register<LogViewer>("LogViewer");
  Engine::ComponentRegistry::Get().Register<LogViewerGUI>("LogViewerGUI");
}

// --- Life cycle -----------------------------------------------------------------------------------------

void LogViewer::OnWake() {
  Initialise();
  // owner_ is still false when this is the second viewer or when Initialise failed early; such an
  // instance must not start listening for scenes.
  if (!owner_) return;
  // The callback holds a raw this, so OnDestroyed has to remove it before the viewer goes away.
  sceneListener_ = Engine::SceneManager::Get().AddLoadedListener([this](Engine::Scene scene, Engine::LoadSceneMode) {
    if (clearOnNewSceneLoaded) Clear();
    currentScene = scene.Name();
    Engine::Debug::Log("Scene " + currentScene + " is loaded");
  });
}

void LogViewer::Initialise() {
  if (Created()) {
    Engine::Debug::LogWarning("tow manager is exists delete the second");
    Engine::Object::DestroyNow(&Owner());
    return;
  }
  try {
    // Sent before LoadSettings, so display settings that a receiver changes here are overwritten
    // by the stored ones.
    Owner().SendMessage(OnPreStartMessage, Engine::MessageReceiver::Optional);
    auto& manager = Engine::SceneManager::Get();
    // One empty slot per build index. OnUpdate fills a slot the first time it finds that scene
    // active, and SceneNameOf reads it.
    scenes.assign(static_cast<size_t>(manager.BuildSceneCount()), std::string());
    currentScene = manager.ActiveScene().Name();
    manager.KeepAcrossLoads(Owner());
    // The listener holds the queue weakly and never the viewer itself. If the viewer is freed
    // without OnDestroyed, the lock fails and the message is ignored instead of reaching freed
    // memory.
    std::weak_ptr<ThreadedLogs> queue = threadedLogs_;
    listener_ = Engine::Debug::AddMessageListener(
        [queue](const std::string& condition, const std::string& stacktrace, Engine::LogType type) {
          if (auto q = queue.lock()) {
            std::lock_guard lock(q->mutex);
            q->list.push_back({type, condition, stacktrace});
          }
        });
    created = Id();
    // Set before the settings are read, so if LoadSettings or DoShow fails, the viewer still
    // counts as owner and OnDestroyed removes its listeners.
    owner_ = true;
    LoadSettings();
    // Must follow LoadSettings, which restores show; an overlay that was open at the last quit
    // opens again.
    if (show) DoShow();
    deviceModel = deviceType = deviceName = "Headless";
    graphicsMemorySize = maxTextureSize = systemMemorySize = "0";
  } catch (...) {
    Engine::Debug::LogCurrentException(this);
  }
}

void LogViewer::OnStart() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // With a four-digit year the format gives 19 characters, which fit the buffer together with the
  // terminator.
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  logDate = text;
}

void LogViewer::OnEnabled() {
  if (logs.empty()) Clear();
}

void LogViewer::OnDestroyed() {
  // A rejected second viewer must not clear created, or the living viewer would no longer be
  // found.
  if (!owner_) return;
  Engine::Debug::RemoveMessageListener(listener_);
  Engine::SceneManager::Get().RemoveLoadedListener(sceneListener_);
  created = {};
  owner_ = false;
}

void LogViewer::OnApplicationQuit() {
  if (!owner_) return;
  SaveSettings();
  Engine::StoredSettings::Save();
}

void LogViewer::LoadSettings() {
  using Engine::StoredSettings;
  // The stored view lasts only until the overlay opens, because DoShow switches to Logs.
  currentView = static_cast<ReportView>(StoredSettings::GetInt(Key("currentView"), 1));
  show = ReadFlag("show", false);
  collapse = ReadFlag("collapse", false);
  clearOnNewSceneLoaded = ReadFlag("clearOnNewSceneLoaded", false);
  showTime = ReadFlag("showTime", false);
  showScene = ReadFlag("showScene", false);
  showMemory = ReadFlag("showMemory", false);
  showFps = ReadFlag("showFps", false);
  showGraph = ReadFlag("showGraph", false);
  showLog = ReadFlag("showLog", true);
  showWarning = ReadFlag("showWarning", true);
  showError = ReadFlag("showError", true);
  filterText = StoredSettings::GetString(Key("filterText"), "");
  // One stored number sets both elements, and the slider on the information page keeps them equal,
  // so SaveSettings writes only size[0].
  size[0] = size[1] = StoredSettings::GetFloat(Key("size"), 32);
  showClearOnNewSceneLoadedButton = ReadFlag("showClearOnNewSceneLoadedButton", true);
  showTimeButton = ReadFlag("showTimeButton", true);
  showSceneButton = ReadFlag("showSceneButton", true);
  showMemButton = ReadFlag("showMemButton", true);
  showFpsButton = ReadFlag("showFpsButton", true);
  showSearchText = ReadFlag("showSearchText", true);
  showCopyButton = ReadFlag("showCopyButton", true);
  showSaveButton = ReadFlag("showSaveButton", true);
}

// The copy and save switches are read but not written.
void LogViewer::SaveSettings() const {
  using Engine::StoredSettings;
  StoredSettings::SetInt(Key("currentView"), static_cast<int32_t>(currentView));
  WriteFlag("show", show);
  WriteFlag("collapse", collapse);
  WriteFlag("clearOnNewSceneLoaded", clearOnNewSceneLoaded);
  WriteFlag("showTime", showTime);
  WriteFlag("showScene", showScene);
  WriteFlag("showMemory", showMemory);
  WriteFlag("showFps", showFps);
  WriteFlag("showGraph", showGraph);
  WriteFlag("showLog", showLog);
  WriteFlag("showWarning", showWarning);
  WriteFlag("showError", showError);
  StoredSettings::SetString(Key("filterText"), filterText);
  StoredSettings::SetFloat(Key("size"), size[0]);
  WriteFlag("showClearOnNewSceneLoadedButton", showClearOnNewSceneLoadedButton);
  WriteFlag("showTimeButton", showTimeButton);
  WriteFlag("showSceneButton", showSceneButton);
  WriteFlag("showMemButton", showMemButton);
  WriteFlag("showFpsButton", showFpsButton);
  WriteFlag("showSearchText", showSearchText);
}

// --- Showing ----------------------------------------------------------------------------------------------

void LogViewer::DoShow() {
  try {
    show = true;
    currentView = ReportView::Logs;
    // The check keeps a repeated DoShow from adding a second relay, which would draw the overlay
    // twice a frame.
    if (!Owner().GetComponent<LogViewerGUI>()) Owner().AddComponent<LogViewerGUI>();
    Owner().SendMessage(OnShowMessage, Engine::MessageReceiver::Optional);
  } catch (...) {
    Engine::Debug::LogCurrentException(this);
  }
}

bool LogViewer::ReceiveMessage(std::string_view method, Engine::MessageArgs args) {
  if (method != "DoShow") return Component::ReceiveMessage(method, args);
  DoShow();
  return true;
}

void LogViewer::Hide() {
  show = false;
  // When the toolbar closes the overlay, this destroys the relay whose OnLateUpdate is still
  // running, so that method must not use its members after OnGUIDraw returns.
  if (auto* gui = Owner().GetComponent<LogViewerGUI>()) Engine::Object::DestroyNow(gui);
  Owner().SendMessage(OnHideMessage, Engine::MessageReceiver::Optional);
}

// --- Capture and adding -------------------------------------------------------------------------------------

void LogViewer::Capture(const std::string& condition, const std::string& stacktrace, Engine::LogType type) {
  std::lock_guard lock(threadedLogs_->mutex);
  threadedLogs_->list.push_back({type, condition, stacktrace});
}

void LogViewer::DrainThreadedLogs() {
  std::vector<Pending> pending;
  {
    std::lock_guard lock(threadedLogs_->mutex);
    pending.swap(threadedLogs_->list);
  }
  for (const Pending& p : pending) AddLog(p.condition, p.stacktrace, KindOf(p.type));
}

// Returns the one stored copy of a text and raises added only when the text is new. A 10-unit text
// adds 20 bytes plus the size of a pointer the first time and nothing afterwards.
LogViewer::Text LogViewer::Shared(const std::string& text, float& added) {
  auto it = cachedString.find(text);
  if (it != cachedString.end()) return it->second;
  added += static_cast<float>(2 * Core::Utf16Length(text) + sizeof(void*));
  auto copy = std::make_shared<const std::string>(text);
  cachedString.emplace(text, copy);
  return copy;
}

// Runs when the entry is drained, not when the message was logged, so time, scene and frame rate
// belong to the draining frame.
LogViewer::Sample LogViewer::TakeSample() const {
  Sample sample;
  sample.time = Engine::Time::RealTimeSinceStartup();
  sample.loadedScene = static_cast<uint8_t>(Engine::SceneManager::Get().ActiveScene().BuildIndex());
  sample.memory = gcTotalMemory;
  sample.fps = fps;
  sample.fpsText = fpsText;
  return sample;
}

std::string LogViewer::SceneNameOf(const Sample& sample) const {
  return sample.loadedScene < scenes.size() ? scenes[sample.loadedScene] : std::string(NoBuildScene);
}

bool LogViewer::Shown(const Log& log) const {
  // Assert and Exception entries follow the error switch, just as AddLog counts them among the
  // errors.
  const bool kindShown = log.logType == _LogType::Log       ? showLog
                         : log.logType == _LogType::Warning ? showWarning
                                                            : showError;
  if (!kindShown) return false;
  if (filterText.empty()) return true;
  // The search ignores case as far as AsciiLower does and looks at the message only, not at the
  // stack trace.
  return Lower(*log.condition).find(Lower(filterText)) != std::string::npos;
}

void LogViewer::AddLog(const std::string& condition, const std::string& stacktrace, _LogType type) {
  try {
    float added = 0;
    Text c = Shared(condition, added);
    Text s = Shared(stacktrace, added);
    samples.push_back(TakeSample());
    // The entry refers to its sample by index, here the last one. Samples must therefore never be
    // removed singly; Clear empties them together with the entries.
    auto log = std::make_shared<Log>(Log{1, type, c, s, static_cast<int32_t>(samples.size()) - 1});
    logsMemUsage += (added + log->GetMemoryUsage()) / kMb;
    graphMemUsage = static_cast<float>(samples.size()) * Sample::MemSize / kMb;
    // Tested before the entry joins any list: the message that passes the cap is dropped together
    // with everything collected so far.
    if (TotalMemUsage() > maxSize) {
      Clear();
      Engine::Debug::Log("Memory Usage Reach" + Engine::FormatFloat(maxSize) + " mb So It is Cleared");
      return;
    }
    // Identity is the text plus the stack trace. Three equal messages leave three entries in logs
    // and one in collapsedLogs with count 3; numOfLogs becomes 3 and numOfCollapsedLogs 1.
    const bool fresh = !logsDic.ContainsKey(*c, *s);
    if (fresh) {
      collapsedLogs.push_back(log);
      logsDic[*c][*s] = log;
      (type == _LogType::Log       ? numOfCollapsedLogs
       : type == _LogType::Warning ? numOfCollapsedLogsWarning
                                   : numOfCollapsedLogsError)++;
    } else {
      // Only the first entry's count grows. That object is also the one in collapsedLogs, so the
      // collapsed row shows the total while later duplicates keep 1.
      logsDic[*c][*s]->count++;
    }
    (type == _LogType::Log ? numOfLogs : type == _LogType::Warning ? numOfLogsWarning : numOfLogsError)++;
    logs.push_back(log);
    // In collapsed mode a duplicate already has its row, so adding it again would show it twice.
    if ((!collapse || fresh) && Shown(*log)) {
      currentLog.push_back(log);
      scrollToEnd_ = true;
    }
    Owner().SendMessage(OnLogMessage, std::any(log), Engine::MessageReceiver::Optional);
  } catch (...) {
    Engine::Debug::LogCurrentException(this);
  }
}

void LogViewer::Refilter() {
  currentLog.clear();
  for (const auto& log : collapse ? collapsedLogs : logs)
    if (Shown(*log)) currentLog.push_back(log);
}

void LogViewer::Clear() {
  logs.clear();
  collapsedLogs.clear();
  currentLog.clear();
  logsDic.Clear();
  samples.clear();
  selectedLog.reset();
  numOfLogs = numOfLogsWarning = numOfLogsError = 0;
  numOfCollapsedLogs = numOfCollapsedLogsWarning = numOfCollapsedLogsError = 0;
  logsMemUsage = graphMemUsage = 0;
}

void LogViewer::SaveLogsToDevice() {
  const std::string path = Engine::Application::WritableDataFolder() + "/logs.txt";
  Engine::Debug::Log("Saving logs to " + path);
  // Indexed by the value of _LogType, so the order must match the enum: Log is 3 and gives "Log".
  static constexpr const char* kNames[] = {"Error", "Assert", "Warning", "Log", "Exception"};
  std::string text;
  // Goes through logs, not currentLog, so the file holds each message separately, whatever the
  // filter. The "Saving logs" line above is still queued and is not in it.
  for (const auto& log : logs)
    text +=
        std::string(kNames[static_cast<int>(log->logType)]) + "\n" + *log->condition + "\n" + *log->stacktrace + "\n";
  Engine::WriteFileAtomic(path, text);
}

// --- Each frame ------------------------------------------------------------------------------------------

void LogViewer::OnUpdate() {
  if (!owner_) return;
  fpsText = Engine::FormatFixed(fps, 3);
  const int index = Engine::SceneManager::Get().ActiveScene().BuildIndex();
  // Index −1, a scene outside the build, has no slot and is skipped.
  if (index >= 0 && static_cast<size_t>(index) < scenes.size() && scenes[index].empty())
    scenes[index] = Engine::SceneManager::Get().ActiveScene().Name();
  // With the overlay open the gesture is not followed at all, since && stops at show.
  if (!show && WatchGesture()) DoShow();
  DrainThreadedLogs();
  CountFrame();
}

bool LogViewer::WatchGesture() {
  if (!Engine::UI::Input::PrimaryButton()) {
    gesture_.clear();
    turned_ = 0;
    return false;
  }
  const Engine::Vector2 at = Engine::UI::Input::PointerPosition();
  if (!gesture_.empty()) {
    const Engine::Vector2 last = gesture_.back();
    // Moves under 10 pixels from the last kept point are ignored, since the direction of so short
    // a step would be mostly jitter.
    if (std::hypot(at.x - last.x, at.y - last.y) < 10) return false;
  }
  gesture_.push_back(at);
  const size_t n = gesture_.size();
  if (n >= 3) {
    const Engine::Vector2 a = gesture_[n - 3], b = gesture_[n - 2], c = gesture_[n - 1];
    const float before = std::atan2(b.y - a.y, b.x - a.x), after = std::atan2(c.y - b.y, c.x - b.x);
    float turn = (after - before) * 180.0f / 3.14159265f;
    // Brings the difference back to the shorter turn. Going from left (180°) to down (−90°) gives
    // −270, which becomes 90.
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    // Turns carry a sign, so left and right bends cancel and a zigzag does not open the viewer.
    // Tracing a 10-pixel square gives 90 at each corner and reaches about 360 at the sixth point,
    // the fourth turn.
    turned_ += turn;
  }
  // The lower bound of 1 matters: with 0 circles the threshold would be 0 and a mere press would
  // open the overlay.
  if (std::fabs(turned_) < 360.0f * static_cast<float>(std::max(1, numOfCircleToShow))) return false;
  gesture_.clear();
  turned_ = 0;
  return true;
}

void LogViewer::CountFrame() {
  const float now = Engine::Time::RealTimeSinceStartup();
  // The first call only sets the starting time, so the time before the first frame does not lower
  // the rate.
  if (firstTime) {
    firstTime = false;
    lastUpdate = now;
    frames = 0;
    return;
  }
  ++frames;
  const float elapsed = now - lastUpdate;
  // Averages over more than 0.25 s and at least 11 frames. At a steady 60 frames a second 16
  // frames take about 0.267 s and give 60; at 20 it waits for 11 frames, 0.55 s.
  if (elapsed > 0.25f && frames > 10) {
    fps = static_cast<float>(frames) / elapsed;
    lastUpdate = now;
    frames = 0;
  }
}

// --- The relay ---------------------------------------------------------------------------------------------

void LogViewerGUI::OnWake() { viewer_ = Owner().GetComponent<LogViewer>(); }

void LogViewerGUI::OnLateUpdate() {
  // The viewer can be destroyed while the relay stays on the object, so the pointer is checked
  // each time before use.
  if (viewer_ != nullptr && Engine::Object::IsAlive(viewer_)) viewer_->OnGUIDraw();
}

}  // namespace Kavra::Game
