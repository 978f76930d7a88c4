#include "player/terminal_log.h"

#include <string>

#include "engine/log.h"
#include "engine/markup.h"
#include "player/terminal.h"

namespace Player {

void InstallTerminalLog() {
  const bool colour = Terminal::IsTty();
  Engine::Debug::SetOutput([colour](Engine::LogType type, const std::string& text) {
    // Escaped before the colours of the markup become terminal sequences of our own.
    const std::string safe = EscapeControlBytes(text);
    std::string line = colour ? Engine::MarkupToAnsi(safe) : safe;
    if (colour && (type == Engine::LogType::Error || type == Engine::LogType::Exception))
      line = "\x1b[31m" + line + "\x1b[0m";
    Terminal::WriteLine(line);
  });
}

}  // namespace Player
