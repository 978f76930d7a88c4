#pragma once
// The engine log on the player's terminal: one line per entry on standard output, colour markup turned
// into terminal colours when standard output is a terminal.

namespace Player {

void InstallTerminalLog();

}  // namespace Player
