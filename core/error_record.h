#pragma once
// Where recorded errors go: Log::ErrorAndRecord appends to it and the update component saves it when the
// application quits. The record itself belongs to a higher layer (the game's error log), which installs it
// at start-up; until one is installed, recorded errors are dropped and a save writes nothing.

#include <string_view>

namespace Kavra::Core {

class ErrorRecord {
 public:
  virtual ~ErrorRecord() = default;
  // One error line; called from any thread that logs.
  virtual void Append(std::string_view line) = 0;
  // Keeps what was recorded so far where it outlives the process.
  virtual void Save() = 0;

  // The record must live until the process ends (or until another one replaces it). Null uninstalls.
  static void Install(ErrorRecord* record);
  static ErrorRecord* Installed();
};

}  // namespace Kavra::Core
