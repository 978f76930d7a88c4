#pragma once
// The headless player's command line.

#include <optional>
#include <string>
#include <vector>

namespace Player {

struct PlayerOptions {
  std::string appFolder;
  std::optional<int> frames;      // run this many frames as fast as possible
  std::optional<double> seconds;  // run this long in real time
  std::string dataFolder;         // writable data folder; empty: the default for the application
  std::vector<std::string> extra;  // options later layers read (--mode, --server …) as name/value pairs
};

// Throws std::invalid_argument with a message for the user.
PlayerOptions ParseOptions(int argc, char** argv);
std::string Usage();

}  // namespace Player
