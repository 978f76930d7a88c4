#pragma once
// The kavra-pack command line:
//   kavra-pack SRC_DIR OUT_DIR --package NAME [--key KEY] [--version N] [--build-time TEXT]
//              [--config PACK_JSON] [--dll PATH --dll-key KEY] [--pdb PATH] [--sign-key FILE]

#include <ostream>
#include <string>
#include <vector>

#include "pack_config.h"
#include "package_builder.h"

namespace Kavra::Pack {

class UsageError : public PackError {
 public:
  using PackError::PackError;
};

extern const char* const kUsage;

// Throws UsageError.
PackOptions ParseCommandLine(const std::vector<std::string>& args);

// Runs the builder; the exit code is 0 when done, 1 when the build failed, 2 for a wrong command line.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Kavra::Pack
