#pragma once
// The player's standard output, shared by the log and the update view: whole lines, and one live line at
// the bottom (the download bar) that a terminal redraws in place. Any line written while a live line is up
// clears it first; the next live update draws it again. Safe from any thread (the log may come from any).

#include <string>
#include <string_view>

namespace Player {

// The text with every control byte but the line break and the tab (and DEL) written as "\xNN", so that
// names from a content server cannot move the cursor, recolour or retitle the terminal.
std::string EscapeControlBytes(std::string_view text);

class Terminal {
 public:
  // Whether standard output is a terminal (colours, live redraws).
  static bool IsTty();
  static void WriteLine(std::string_view line);
  // On a terminal, replaces the live line; elsewhere it is written as a whole line.
  static void SetLiveLine(std::string_view line);
  // Leaves the live line on screen as a finished line.
  static void EndLiveLine();
};

}  // namespace Player
