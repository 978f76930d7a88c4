#include "player/exit_status.h"

namespace Player {

using Kavra::Core::StartOutcome;

ExitReport ExitReportOf(StartOutcome outcome, bool quitRequested, int quitExitCode) {
  int status = kExitStarted;
  switch (outcome) {
    case StartOutcome::Started: return {quitRequested ? quitExitCode : kExitStarted, {}};
    case StartOutcome::Pending:
      // Quitting before the game started is the user's answer to a dialog, not a failure.
      if (quitRequested) return {quitExitCode, {}};
      status = kExitNotStarted;
      break;
    case StartOutcome::UpdateFailed: status = kExitUpdateFailed; break;
    case StartOutcome::PackageFailed: status = kExitPackageFailed; break;
    case StartOutcome::AssemblyFailed: status = kExitAssemblyFailed; break;
  }
  return {status, "kavra-player: " + std::string(Kavra::Core::StartReport::Describe(outcome)) + " (exit status " +
                      std::to_string(status) + ")"};
}

}  // namespace Player
