#include "player/terminal_log.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/log.h"
#include "engine/markup.h"

namespace Player {

void InstallTerminalLog() {
  const bool colour = ::isatty(STDOUT_FILENO) == 1;
  Engine::Debug::SetOutput([colour](Engine::LogType type, const std::string& text) {
    std::string line = colour ? Engine::MarkupToAnsi(text) : text;
    if (colour && (type == Engine::LogType::Error || type == Engine::LogType::Exception))
      line = "\x1b[31m" + line + "\x1b[0m";
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  });
}

}  // namespace Player
