/*
 * Writes whole lines and one redrawable live line to standard output, with a single mutex around
 * each write. The live flag tells whether an unfinished line is on screen: the next whole line
 * then erases it first, and ending it writes the line break it still lacks. Away from a terminal
 * the flag stays false and each live update becomes a line of its own.
 */
#include "player/terminal.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace Player {
namespace {

struct State {
  std::mutex mutex;
  bool live = false;  // a live line is on screen, without its line break
};

State& GetState() {
  static State state;
  return state;
}

void Write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

std::string EscapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Tested as an unsigned byte, so UTF-8 bytes from 0x80 up pass unchanged, while ESC (0x1B)
    // becomes the four characters "\x1B".
    if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

bool Terminal::IsTty() {
  static const bool tty = ::isatty(STDOUT_FILENO) == 1;
  return tty;
}

void Terminal::WriteLine(std::string_view line) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  std::string text;
  if (state.live) text = "\r\x1b[K";
  state.live = false;
  text.append(line);
  text += '\n';
  Write(text);
}

void Terminal::SetLiveLine(std::string_view line) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  if (!IsTty()) {
    std::string text(line);
    text += '\n';
    Write(text);
    return;
  }
  std::string text = "\r\x1b[K";
  text.append(line);
  state.live = true;
  Write(text);
}

void Terminal::EndLiveLine() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  if (!state.live) return;
  state.live = false;
  Write("\n");
}

}  // namespace Player
