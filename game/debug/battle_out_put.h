#pragma once
// The battle record and the process's in-memory error log, written to the writable data folder.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace APIs {

class BattleOutPut {
 public:
  // Replaces "<data>/BattleRecord.txt" with str (UTF-8, nothing added). File errors reach the caller.
  static void SaveRecord(std::string_view str);
  // Always the empty text.
  static std::string LoadRecord();
  // Appends str and a line feed to the error log. The log keeps its newest lines: past ErrorLogCap bytes
  // the oldest whole lines are dropped, so a process that logs errors for days does not grow without bound.
  static void ErrorAndRecord(std::string_view str);
  static constexpr std::size_t ErrorLogCap = 1 << 20;
  static std::string GetErrorLog();
  // Replaces "<data>/LogRecord.txt" with str, as SaveRecord does.
  static void SaveLog(std::string_view str);

  // The two file paths under the writable data folder given.
  static std::string RecordPath(std::string_view dataFolder);
  static std::string LogPath(std::string_view dataFolder);

  // Empties the error log; for tests.
  static void ResetErrorLog();

  // Debug hooks that reach singletons of the game's code by class name: the class's static "Instance" in the
  // game's domain, then a method or public field of the object it gives. They call any public method of the
  // game, so they work only while DebugHooksEnabled is on (off by default; the application's "debug"
  // setting turns it on); otherwise, and for a class that is not loaded, a missing Instance, method or
  // field, they throw Engine::Exception. A failure inside the called method reaches the caller.
  // Defined in hot_do_hooks.cpp (library kavra_game_hooks, which reaches the runtime).
  static inline bool DebugHooksEnabled = false;
  static void TestHotDoFun(std::string_view className, std::string_view funName);
  // The same with the two text arguments "7788" and "zifuchuan".
  static void TestHotDoFunWithParam(std::string_view className, std::string_view funName);
  // The public methods declared by the singleton's own type, accessors skipped: each name followed by two
  // spaces, and two line feeds after every sixth.
  static std::string TestHotDoFun_GetFun(std::string_view className);
  // The text form of a public field of the singleton.
  static std::string TestHotDoField(std::string_view className, std::string_view fieldName);
  // Calls "HotDoSaveRecord" on the singleton of "HotUpdateScripts.Scripts.NewFight.Record.RecordBattle".
  static void HotDoSaveBattleRecord();
};

}  // namespace APIs
