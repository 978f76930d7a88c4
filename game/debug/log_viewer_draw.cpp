// The log viewer's overlay: toolbar, list, stack trace and graph, information page and debug page. Texts
// of the toolbar are its tooltips, which is also how tests find its buttons.

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/fixed_text.h"
#include "engine/game_time.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "game/debug/battle_out_put.h"
#include "game/debug/log_viewer.h"
#include "ui/immediate/immediate_gui.h"
#include "ui/screen.h"

namespace Kavra::Game {

namespace {

using Engine::UI::ImmediateGui;

float Width() { return static_cast<float>(Engine::UI::Screen::Width()); }
float Height() { return static_cast<float>(Engine::UI::Screen::Height()); }

// Error, Assert and Exception share one icon, the same grouping the counters and the error switch
// use.
const char* IconOf(LogViewer::_LogType type) {
  switch (type) {
    case LogViewer::_LogType::Log: return "[log]";
    case LogViewer::_LogType::Warning: return "[warning]";
    default: return "[error]";
  }
}

// Items of the toolbar show their tooltips; `row` items after the first of a row go on the same line.
struct Toolbar {
  ImmediateGui& gui;
  bool first = true;
  // The first item of a row is placed without SameLine and so starts a new line; NewRow only
  // resets that state.
  void Place() {
    if (!first) gui.SameLine();
    first = false;
  }
  void NewRow() { first = true; }
  bool Toggle(const char* tooltip, bool& value) {
    Place();
    const bool changed = gui.Toggle(tooltip, value);
    gui.Tooltip(tooltip);
    return changed;
  }
  bool Button(const char* tooltip) {
    Place();
    const bool pressed = gui.Button(tooltip);
    gui.Tooltip(tooltip);
    return pressed;
  }
  void Count(int32_t n) {
    Place();
    gui.Label(Engine::FormatInt(n));
  }
};

}  // namespace

void LogViewer::OnGUIDraw() {
  if (!show) return;
  ImmediateGui& gui = ImmediateGui::Get();
  // Begins a frame only if none is open and ends only the one it began, so a pass that is already
  // running is left to whoever started it.
  const bool ownFrame = !gui.InFrame();
  if (ownFrame) gui.BeginFrame(Engine::Time::UnscaledDeltaTime());
  gui.BeginArea("LogViewer", 0, 0, Width(), Height());
  // The view is read once per pass, so a button that changes currentView shows its page on the
  // next draw.
  switch (currentView) {
    case ReportView::Logs:
      DrawToolbar();
      DrawLogs();
      DrawStack();
      break;
    case ReportView::Info: DrawInfo(); break;
    case ReportView::HotDo:
      // If the hooks are off while this view is set, nothing of the page is drawn and the next
      // pass returns to the log list.
      if (APIs::BattleOutPut::DebugHooksEnabled)
        DrawHotDo();
      else
        currentView = ReportView::Logs;
      break;
    default: break;
  }
  gui.EndArea();
  if (ownFrame) gui.EndFrame();
  // The "Hide logs" button only clears show. Hide waits until the area and the frame are closed,
  // because it destroys the relay and sends a message, which should not happen halfway through
  // drawing.
  if (!show) Hide();
}

void LogViewer::DrawToolbar() {
  ImmediateGui& gui = ImmediateGui::Get();
  Toolbar bar{gui};
  if (bar.Button("Clear logs")) Clear();
  // Collapsing changes which list the rows come from, so the visible list has to be rebuilt at
  // once.
  if (bar.Toggle("Collapse logs", collapse)) Refilter();
  if (showClearOnNewSceneLoadedButton) bar.Toggle("Clear logs on new scene loaded", clearOnNewSceneLoaded);
  if (showTimeButton) bar.Toggle("Show Hide Time", showTime);
  if (showSceneButton) bar.Toggle("Show Hide Scene", showScene);
  bar.NewRow();
  if (showMemButton) bar.Toggle("Show Hide Memory", showMemory);
  if (showFpsButton) bar.Toggle("Show Hide fps", showFps);
  if (bar.Button("Information about application")) currentView = ReportView::Info;
  // && stops before Button when the hooks are off, so the button is not placed and leaves no gap
  // in the row.
  if (APIs::BattleOutPut::DebugHooksEnabled && bar.Button("HotDo")) currentView = ReportView::HotDo;
  if (showSaveButton && bar.Button("Save logs to device")) {
    // Without this catch a failed write would leave OnGUIDraw before EndArea and EndFrame.
    try {
      SaveLogsToDevice();
    } catch (...) {
      Engine::Debug::LogCurrentException(this);
    }
  }
  if (showCopyButton && bar.Button("Copy log to clipboard"))
    gui.SetClipboard(selectedLog ? *selectedLog->condition + "\n\n" + *selectedLog->stacktrace : "No log selected");
  bar.NewRow();
  if (showSearchText) {
    bar.Place();
    if (gui.TextField("Search for logs##filterText", filterText, 12 * size[0])) Refilter();
  }
  bool changed = bar.Toggle("show or hide logs", showLog);
  // These are totals per kind; neither the search text nor the kind switches change them.
  bar.Count(collapse ? numOfCollapsedLogs : numOfLogs);
  // |= still draws the toggle when changed is already true; || would skip it for that frame.
  changed |= bar.Toggle("show or hide warnings", showWarning);
  bar.Count(collapse ? numOfCollapsedLogsWarning : numOfLogsWarning);
  changed |= bar.Toggle("show or hide errors", showError);
  bar.Count(collapse ? numOfCollapsedLogsError : numOfLogsError);
  if (changed) Refilter();
  if (bar.Button("Hide logs")) show = false;
}

void LogViewer::DrawRowDetails(const Log& log) {
  ImmediateGui& gui = ImmediateGui::Get();
  // Guards the index into samples; an entry without a matching sample simply shows no details.
  if (log.sampleId < 0 || static_cast<size_t>(log.sampleId) >= samples.size()) return;
  const Sample& sample = samples[log.sampleId];
  if (showTime) {
    gui.SameLine();
    gui.Label(Engine::FormatFixed(sample.time, 3));
  }
  if (showScene) {
    gui.SameLine();
    gui.Label(SceneNameOf(sample));
  }
  if (showMemory) {
    gui.SameLine();
    gui.Label(Engine::FormatFixed(sample.memory, 3) + "mb");
  }
  if (showFps) {
    gui.SameLine();
    gui.Label(sample.fpsText);
  }
}

void LogViewer::DrawLogs() {
  ImmediateGui& gui = ImmediateGui::Get();
  const float rowHeight = size[1];
  // The list and the stack trace leave three row heights for the three toolbar rows. At height
  // 1080 and size 32 the list gets 810 − 64 = 746 and the trace 270 − 32 = 238, which leaves 96.
  if (gui.BeginScroll("##logs", Width() - 16, 0.75f * Height() - 2 * rowHeight)) {
    for (size_t i = 0; i < currentLog.size(); ++i) {
      const Log& log = *currentLog[i];
      std::string row = std::string(IconOf(log.logType)) + " " + *log.condition;
      if (collapse) row += " (" + Engine::FormatInt(log.count) + ")";
      // The row number keeps the labels of equal messages apart. selectedLog shares ownership, so
      // the selection survives when the filter removes its row.
      if (gui.Button(row + "##row" + std::to_string(i))) selectedLog = currentLog[i];
      DrawRowDetails(log);
    }
    scrollToEnd_ = false;
  }
  // Called whether or not BeginScroll returned true.
  gui.EndScroll();
}

void LogViewer::DrawStack() {
  ImmediateGui& gui = ImmediateGui::Get();
  const float rowHeight = size[1];
  const float height = 0.25f * Height() - rowHeight;
  if (selectedLog) {
    // With the graph on, the trace takes half the width and the two graphs a quarter each.
    gui.TextArea("##stack", *selectedLog->condition + "\n" + *selectedLog->stacktrace,
                 showGraph ? Width() / 2 : Width() - 16, height);
    DrawRowDetails(*selectedLog);
  }
  if (showGraph) {
    std::vector<float> fpsValues, memoryValues;
    // There is one sample per message since the last Clear, so the graphs advance with messages,
    // not with time.
    for (const Sample& s : samples) {
      fpsValues.push_back(s.fps);
      memoryValues.push_back(s.memory);
    }
    gui.SameLine();
    gui.Graph("fps", fpsValues, Width() / 4, height);
    gui.SameLine();
    gui.Graph("memory", memoryValues, Width() / 4, height);
  }
}

void LogViewer::DrawInfo() {
  ImmediateGui& gui = ImmediateGui::Get();
  gui.Label("Build From " + buildDate);
  gui.Label("System Info " + deviceModel + " " + deviceType + " " + deviceName);
  gui.Label("Graphics Info " + graphicsMemorySize + " " + maxTextureSize + " " + systemMemorySize);
  gui.Label("Screen Width " + Engine::FormatInt(Engine::UI::Screen::Width()));
  gui.Label("Screen Height " + Engine::FormatInt(Engine::UI::Screen::Height()));
  gui.Label("Mem Usage Of Logs " + Engine::FormatFixed(logsMemUsage, 3) + "mb");
  gui.Label("GC Memory " + Engine::FormatFixed(gcTotalMemory, 3) + "mb");
  gui.Label("- Application Started At " + logDate);
  gui.Label("Software " + Engine::Application::Version());
  gui.Label("User " + UserData);
  // The toggles from here on decide only whether a toolbar item is offered. Hiding the search
  // field, for example, leaves filterText in force.
  gui.Toggle("Clear logs on new scene loaded##button", showClearOnNewSceneLoadedButton);
  gui.Toggle("Show Hide Time##button", showTimeButton);
  gui.Toggle("Show Hide Scene##button", showSceneButton);
  gui.Toggle("Show Hide Memory##button", showMemButton);
  gui.Toggle("Show Hide fps##button", showFpsButton);
  gui.Toggle("Search for logs##button", showSearchText);
  gui.Toggle("Copy log to clipboard##button", showCopyButton);
  gui.Toggle("Save logs to device##button", showSaveButton);
  gui.Label("Size = " + Engine::FormatFloat(size[0]));
  // size[1] is the row height in the list and the stack trace, so it has to follow the slider.
  if (gui.Slider("##size", size[0], 16, 64)) size[1] = size[0];
  if (gui.Button("Back")) currentView = ReportView::Logs;
}

void LogViewer::RunHook(const char* what, const std::function<void()>& call) {
  // A hook's failure is reported and the page stays.
  try {
    if (!call) throw Engine::Exception::InvalidOperation(std::string("No ") + what + " hook.");
    call();
  } catch (...) {
    // Catching here lets DrawHotDo go on to its last line, which sets the font size back, and lets
    // OnGUIDraw close its area.
    Engine::Debug::LogCurrentException(this);
  }
}

void LogViewer::DrawHotDo() {
  ImmediateGui& gui = ImmediateGui::Get();
  // The larger font applies until the last line sets 13, so an early return in between would leave
  // it on for later drawing.
  gui.SetFontSize(24);
  gui.Label("请输入类名");
  gui.SameLine();
  gui.TextField("##HotDo_ClassName", HotDo_ClassName);
  gui.Label("快捷键按钮：");
  static constexpr const char* kQuick[][2] = {
      {"新手", "GuideManager"},
      {"战斗", "HotUpdateScripts.Scripts.NewFight.Manager.BattleManager"},
      {"U面板", "Core.UI.UPanelManager"},
      {"记录", "HotUpdateScripts.Scripts.NewFight.Record.RecordBattle"},
  };
  for (const auto& [label, className] : kQuick) {
    gui.SameLine();
    // Only fills in the class name; nothing runs until one of the hook buttons is pressed.
    if (gui.Button(label)) HotDo_ClassName = className;
  }
  gui.Label("请输入方法名");
  gui.SameLine();
  gui.TextField("##HotDo_FunName", HotDo_FunName);
  // The lambda may capture by reference because RunHook calls it before returning.
  if (gui.Button("执行方法")) RunHook("TestHotDoFun", [&] { hooks.TestHotDoFun(HotDo_ClassName, HotDo_FunName); });
  gui.SameLine();
  // If the hook throws, the assignment does not happen and the previous text stays visible.
  if (gui.Button("浏览方法"))
    RunHook("TestHotDoFun_GetFun", [&] { funGroupStr = hooks.TestHotDoFun_GetFun(HotDo_ClassName); });
  gui.Label("请输入变量名");
  gui.SameLine();
  gui.TextField("##HotDo_Field", HotDo_Field);
  if (gui.Button("输出变量"))
    RunHook("TestHotDoField",
            [&] { fieldOutputStr = funGroupStr = hooks.TestHotDoField(HotDo_ClassName, HotDo_Field); });
  // One box serves both the method list and the field value; the latest successful call decides
  // what it shows.
  gui.TextArea("##funGroupStr", funGroupStr, Width() - 16, Height() / 3);
  if (gui.Button("退出")) currentView = ReportView::Logs;
  gui.SameLine();
  // Does not use the class name typed above; the default hook always goes to RecordBattleClass.
  if (gui.Button("保存录像")) RunHook("HotDoSaveBattleRecord", [&] { hooks.HotDoSaveBattleRecord(); });
  gui.SetFontSize(13);
}

}  // namespace Kavra::Game
