#pragma once
// The update screen and its dialogs on the player's terminal. As the screen's mirror it prints the
// version and every status message as a line, and the download as a live progress bar with the speed
// message beside it (on a terminal redrawn in place; elsewhere a line at each tenth). Poll, once per
// frame, shows each open dialog with its two buttons and answers it by pressing the chosen button:
// by a key when the player is interactive ("1"/"o"/Enter for the first, "2"/"n" for the second), else
// by the --answer given, else the first button.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "content/i_updater.h"

namespace Player {

enum class DialogAnswer { First, Ok, No };

// "ok" or "no"; none for anything else.
std::optional<DialogAnswer> ParseDialogAnswer(std::string_view text);

// Where the view writes: whole lines, and the live line (see player/terminal.h).
struct ViewOutput {
  std::function<void(std::string_view)> line;
  std::function<void(std::string_view)> live;
  std::function<void()> endLive;
  bool redraws = false;  // the live line is redrawn in place
};
// Standard output through Terminal.
ViewOutput TerminalOutput();

class TerminalView final : public Kavra::Core::IUpdater {
 public:
  // readKey: the next key typed, or -1 at the end of input; none when the player is not interactive.
  TerminalView(ViewOutput output, DialogAnswer answer, std::function<int()> readKey = nullptr);

  void OnMessage(std::string_view msg) override;
  void OnProgress(float progress) override;
  void OnVersion(std::string_view ver) override;
  void OnLoadSceneProgress(float) override {}
  void OnLoadSceneFinish() override;
  void OnUpdateFinish(bool result) override;

  // Shows and answers every dialog on screen.
  void Poll();

  // "[#####---------------]  25%".
  static std::string Bar(float progress);

 private:
  bool AnswerOk(std::string_view ok, std::string_view no);

  ViewOutput out_;
  DialogAnswer answer_;
  std::function<int()> readKey_;
  std::string downloadMessage_;  // the last download message, shown beside the bar
  bool downloading_ = false;
  int shownTenth_ = -1;  // the last tenth written without redraws
};

// A key from standard input, read without waiting for a line break when it is a terminal; -1 at its end.
int ReadKeyFromStdin();
// Standard input is a terminal.
bool StdinIsTty();

}  // namespace Player
