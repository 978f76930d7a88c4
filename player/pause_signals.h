#pragma once
// The terminal's stop and continue signals as the application's pause: Ctrl-Z (SIGTSTP) pauses the
// application at the next frame boundary and then stops the process as the terminal asked; once continued
// (SIGCONT), it is unpaused before the next frame.

namespace Player {

// Installs the handlers; the handlers only set flags.
void InstallPauseSignals();
// Called by the frame loop between frames, on the main thread.
void ApplyPauseSignals();

}  // namespace Player
