/*
 * Turns the command line into PlayerOptions in one pass from left to right, throwing
 * std::invalid_argument for the first problem. Options known here are checked at once; other "--"
 * options go unread into the extra list for later code. Rules that span several options are tested
 * after the loop, so their order on the command line does not matter.
 */
#include "player/player_options.h"

#include <stdexcept>
#include <string_view>

#include "engine/number_text.h"

namespace Player {

std::string Usage() {
  return "usage: kavra-player APP_DIR [--frames N | --seconds S] [--data DIR] [--mode Develop|Local|Build]\n"
         "                    [--server URL] [--answer ok|no] [--input FILE]\n"
         "  --server URL     the content server's base URL (load mode Build), over the start scene's\n"
         "  --answer ok|no   how dialogs are answered when standard input is not a terminal (default: the\n"
         "                   first button)\n"
         "  --input FILE     scripted pointer events by frame (with --frames): \"<frame> click X Y\",\n"
         "                   \"<frame> drag X1 Y1 X2 Y2 STEPS\", \"<frame> select PATH|none\"\n"
         "exit status: 0 the game started (or a dialog was answered with quit before it did), 1 the application\n"
         "  folder or host could not be set up, 2 a bad command line, 3 the content update failed, 4 the content\n"
         "  package could not be initialised, 5 the game's assembly did not load, 6 the run ended before the\n"
         "  game started\n";
}

PlayerOptions ParseOptions(int argc, char** argv) {
  PlayerOptions options;
  // Takes the index by reference and moves it onto the value, so the main loop does not read that
  // word again as an argument. The next word is taken whatever it looks like, even with leading
  // dashes.
  auto value = [&](int& i, std::string_view name) -> std::string {
    if (i + 1 >= argc) throw std::invalid_argument(std::string(name) + " needs a value");
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--frames") {
      auto n = Engine::ParseInt(value(i, arg));
      // The upper bound lies below 2147483647, so the cast to int cannot overflow. A count of 0 is
      // allowed and runs no frame.
      if (!n || *n < 0 || *n > 1'000'000'000) throw std::invalid_argument("--frames needs a count of 0 or more");
      options.frames = static_cast<int>(*n);
    } else if (arg == "--seconds") {
      auto s = Engine::ParseDouble(value(i, arg));
      // Written as a negated comparison so that NaN, which compares false with everything, is
      // refused too.
      if (!s || !(*s >= 0)) throw std::invalid_argument("--seconds needs a duration of 0 or more");
      options.seconds = *s;
    } else if (arg == "--data") {
      options.dataFolder = value(i, arg);
    } else if (arg == "--server") {
      options.server = value(i, arg);
      if (options.server->empty()) throw std::invalid_argument("--server needs a URL");
    } else if (arg == "--answer") {
      options.answer = value(i, arg);
      if (*options.answer != "ok" && *options.answer != "no") throw std::invalid_argument("--answer needs ok or no");
    } else if (arg == "-h" || arg == "--help") {
      // The empty message tells main to print the usage without an error line.
      throw std::invalid_argument("");
    } else if (arg.starts_with("--")) {
      // Name and value are added together, which keeps the list even in length; its readers step
      // through it two at a time.
      options.extra.emplace_back(arg);
      options.extra.push_back(value(i, arg));
    } else if (options.appFolder.empty()) {
      options.appFolder = arg;
    } else {
      throw std::invalid_argument("unexpected argument '" + std::string(arg) + "'");
    }
  }
  if (options.appFolder.empty()) throw std::invalid_argument("no application folder given");
  if (options.frames && options.seconds) throw std::invalid_argument("give --frames or --seconds, not both");
  return options;
}

}  // namespace Player
