#pragma once
// How the start of the game went, for hosts that report it (the player's exit status). The update road
// records its failures, the boot component the assembly's load and the game's start. Main thread only.

#include <string_view>

namespace Kavra::Core {

enum class StartOutcome {
  Pending,         // nothing decided yet: the update or the start-up is still running
  Started,         // the assembly loaded and the start-up ran to its end
  UpdateFailed,    // no server information, a failed download or a refused version log
  PackageFailed,   // the package could not be initialised
  AssemblyFailed,  // the assembly did not load, or the start-up failed after it
};

class StartReport {
 public:
  static StartOutcome Outcome() { return outcome_; }
  // The latest event wins: a hot reload's second start replaces the first's outcome.
  static void Record(StartOutcome outcome) { outcome_ = outcome; }
  static void Reset() { outcome_ = StartOutcome::Pending; }
  // A short English text of the outcome, for the host's one-line report.
  static std::string_view Describe(StartOutcome outcome);

 private:
  static inline StartOutcome outcome_ = StartOutcome::Pending;
};

}  // namespace Kavra::Core
