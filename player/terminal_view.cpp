/*
 * Turns update callbacks and open dialogs into text written through three output functions. A
 * message with the download prefix is only stored and switches to download mode; the following
 * progress calls then draw the bar with that message beside it. Another message, a dialog or the
 * end of scene loading leaves that mode and finishes the live line first. Poll blocks inside a
 * dialog when a key reader was given, until a key decides or the input ends.
 */
#include "player/terminal_view.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "content/message_box.h"
#include "player/terminal.h"
#include "ui/button.h"

namespace Player {
namespace {

// Both download formats of the update road begin so.
constexpr std::string_view kDownloadPrefix = "解压资源";

}  // namespace

std::optional<DialogAnswer> ParseDialogAnswer(std::string_view text) {
  if (text == "ok") return DialogAnswer::Ok;
  if (text == "no") return DialogAnswer::No;
  return std::nullopt;
}

ViewOutput TerminalOutput() {
  ViewOutput out;
  out.line = [](std::string_view l) { Terminal::WriteLine(EscapeControlBytes(l)); };
  out.live = [](std::string_view l) { Terminal::SetLiveLine(EscapeControlBytes(l)); };
  out.endLive = [] { Terminal::EndLiveLine(); };
  out.redraws = Terminal::IsTty();
  return out;
}

TerminalView::TerminalView(ViewOutput output, DialogAnswer answer, std::function<int()> readKey)
    : out_(std::move(output)), answer_(answer), readKey_(std::move(readKey)) {}

std::string TerminalView::Bar(float progress) {
  constexpr int kWidth = 20;
  // NaN and infinities count as 0: clamp would let NaN through, and casting it to int is
  // undefined. A progress of 0.25 fills floor(5.0) = 5 of the 20 cells.
  const float p = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
  const int filled = static_cast<int>(std::floor(p * kWidth));
  std::string bar = "[";
  bar.append(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(kWidth - filled), '-');
  std::string percent = std::to_string(static_cast<int>(std::floor(p * 100)));
  // Pads the number to three characters, so the bar keeps its width from 0% to 100% and the text
  // beside it stays in place.
  bar += "] " + std::string(3 - std::min<size_t>(3, percent.size()), ' ') + percent + "%";
  return bar;
}

void TerminalView::OnMessage(std::string_view msg) {
  // Nothing is written yet; the next OnProgress shows the text beside the bar.
  if (msg.starts_with(kDownloadPrefix)) {
    downloadMessage_ = msg;
    downloading_ = true;
    return;
  }
  if (downloading_) out_.endLive();
  downloading_ = false;
  // No tenth equals -1, so the first progress of the next download is written even if it is tenth
  // 0.
  shownTenth_ = -1;
  out_.line(msg);
}

void TerminalView::OnProgress(float progress) {
  if (!downloading_) return;
  const std::string text = Bar(progress) + "  " + downloadMessage_;
  if (out_.redraws) {
    out_.live(text);
    return;
  }
  // Without redraws only a change of tenth writes a line: 0.25 and 0.29 are both tenth 2, so the
  // second is dropped, and 0.31 writes again.
  const int tenth = std::isfinite(progress) ? static_cast<int>(std::floor(std::clamp(progress, 0.0f, 1.0f) * 10)) : 0;
  if (tenth == shownTenth_) return;
  shownTenth_ = tenth;
  out_.line(text);
}

void TerminalView::OnVersion(std::string_view ver) { out_.line(ver); }

void TerminalView::OnLoadSceneFinish() {
  if (downloading_) out_.endLive();
  downloading_ = false;
}

void TerminalView::OnUpdateFinish(bool result) {
  if (!result) out_.line("更新未完成");
}

bool TerminalView::AnswerOk(std::string_view ok, std::string_view no) {
  // Without a key reader First and Ok both choose the first button; only No chooses the second.
  if (!readKey_) return answer_ != DialogAnswer::No;
  out_.line("  按 1 或 Enter: " + std::string(ok) + "    按 2: " + std::string(no));
  // Keys that mean neither answer are ignored and the next one is read.
  for (;;) {
    const int key = readKey_();
    if (key < 0) return answer_ != DialogAnswer::No;  // input closed: as without a terminal
    if (key == '1' || key == 'o' || key == 'O' || key == 'y' || key == 'Y' || key == '\n' || key == '\r') return true;
    if (key == '2' || key == 'n' || key == 'N' || key == 'q' || key == 'Q') return false;
  }
}

void TerminalView::Poll() {
  using Kavra::Core::MessageBox;
  // The local list shares ownership of the boxes, so a box stays alive while its button's click
  // runs.
  std::vector<std::shared_ptr<MessageBox>> open = MessageBox::Showed();
  for (const auto& box : open) {
    if (!box->Visible() || box->sceneObject() == nullptr) continue;
    if (downloading_) out_.endLive();
    downloading_ = false;
    out_.line("[" + box->Title() + "] " + box->Content());
    out_.line("  [1] " + box->OkText() + "    [2] " + box->NoText());
    const bool ok = AnswerOk(box->OkText(), box->NoText());
    out_.line("  > " + (ok ? box->OkText() : box->NoText()));
    Engine::UI::Button* button = ok ? box->OkButton() : box->NoButton();
    if (button != nullptr) button->Click();
  }
}

bool StdinIsTty() { return ::isatty(STDIN_FILENO) == 1; }

int ReadKeyFromStdin() {
  termios saved{};
  const bool tty = StdinIsTty() && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    termios raw = saved;
    // Without ICANON the read returns before a line break is typed, and without ECHO the key is
    // not printed. VMIN 1 with VTIME 0 makes it wait for one byte with no time limit.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  unsigned char c = 0;
  const ssize_t n = ::read(STDIN_FILENO, &c, 1);
  if (tty) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // The byte is unsigned, so 0xFF returns 255 and cannot be mistaken for the -1 of end of input or
  // a failed read.
  return n == 1 ? c : -1;
}

}  // namespace Player
