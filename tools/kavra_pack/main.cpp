// kavra-pack: the content builder. See command_line.h for the arguments and pack_config.h for pack.json.

#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return Kavra::Pack::RunCommand(args, std::cout, std::cerr);
}
