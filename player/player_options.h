#pragma once
// The headless player's command line.

#include <optional>
#include <string>
#include <vector>

namespace Player {

struct PlayerOptions {
  std::string appFolder;
  std::optional<int> frames;          // run this many frames as fast as possible
  std::optional<double> seconds;      // run this long in real time
  std::string dataFolder;             // writable data folder; empty: the default for the application
  std::optional<std::string> server;  // --server: the content server's base URL, over the start scene's
  std::optional<std::string> answer;  // --answer ok|no: how dialogs are answered without a terminal
  std::vector<std::string> extra;     // options later layers read (--mode, --server …) as name/value pairs
};

// Throws std::invalid_argument with a message for the user.
PlayerOptions ParseOptions(int argc, char** argv);
std::string Usage();

}  // namespace Player
