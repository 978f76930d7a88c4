#pragma once
// The player's exit status, so that a script or CI can tell a failed start:
//   0  the game started (and quit, or the run ended), or the user quit at a dialog before it started
//   1  the application folder or the host could not be set up (the reason on stderr)
//   2  a bad command line (with the usage)
//   3  the content update failed (no server information, a failed download, a refused version log)
//   4  the content package could not be initialised
//   5  the game's assembly did not load, or the start-up failed after it
//   6  the run ended (--frames or --seconds) before the game had started
// Every non-zero status comes with one line "kavra-player: ..." on stderr.

#include <string>

#include "content/start_report.h"

namespace Player {

enum ExitStatus : int {
  kExitStarted = 0,
  kExitSetupFailed = 1,
  kExitUsage = 2,
  kExitUpdateFailed = 3,
  kExitPackageFailed = 4,
  kExitAssemblyFailed = 5,
  kExitNotStarted = 6,
};

struct ExitReport {
  int status = kExitStarted;
  std::string line;  // empty for status 0
};

// `quitRequested`: the application asked to quit (a dialog's "退出", the game's own quit) with
// `quitExitCode`, before the frame limit ended the run.
ExitReport ExitReportOf(Kavra::Core::StartOutcome outcome, bool quitRequested, int quitExitCode);

}  // namespace Player
