/*
 * Turns the command-line arguments into pack options, runs the package build and reports the
 * outcome as text and an exit code. Parsing throws UsageError for a wrong command line, and
 * RunCommand catches that apart from build errors, so only the former prints the usage text. The
 * streams are passed in, which keeps results and errors separate and lets a caller capture them.
 */
#include "command_line.h"

#include <charconv>

#include "version_log_signer.h"

namespace Kavra::Pack {

const char* const kUsage =
    "usage: kavra-pack SRC_DIR OUT_DIR --package NAME [--key KEY] [--version N] [--build-time TEXT]\n"
    "                  [--config PACK_JSON] [--dll PATH --dll-key KEY] [--pdb PATH] [--sign-key FILE]\n"
    "Packs the assets SRC_DIR/pack.json lists into the package folder OUT_DIR/NAME.\n"
    "--sign-key: Ed25519 private key (PEM, or 32 bytes raw, hex or base64) that signs VersionLogs.txt into\n"
    "            VersionLogs.txt.sig; the device's VersionLogPublicKey is printed.\n";

PackOptions ParseCommandLine(const std::vector<std::string>& args) {
  PackOptions options;
  std::vector<std::string> positional;
  bool havePackage = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only a leading "--" marks an option. Anything else, including a single dash such as "-x",
    // counts as a folder.
    if (arg.rfind("--", 0) != 0) {
      positional.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
    // The next argument is taken as the value whatever it looks like, so "--key --version" sets
    // the key to "--version". The increment keeps the loop from reading the value again as an
    // argument, and a repeated option overwrites the earlier value.
    const std::string& value = args[++i];
    if (arg == "--package") {
      options.package = value;
      havePackage = true;
    } else if (arg == "--key") {
      options.key = value;
    } else if (arg == "--version") {
      int32_t version = 0;
      const char* end = value.data() + value.size();
      auto [at, fault] = std::from_chars(value.data(), end, version);
      // Checking the end position rejects trailing text: "12x" parses as 12 but stops before the
      // x. Numbers outside 32 bits and an empty value come back as a fault.
      if (fault != std::errc() || at != end)
        throw UsageError("--version needs a 32-bit integer, not \"" + value + "\"");
      options.version = version;
    } else if (arg == "--build-time") {
      options.buildTime = value;
    } else if (arg == "--config") {
      options.config = value;
    } else if (arg == "--dll") {
      options.assembly = value;
    } else if (arg == "--dll-key") {
      options.assemblyKey = value;
    } else if (arg == "--pdb") {
      options.symbols = value;
    } else if (arg == "--sign-key") {
      options.signKey = value;
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  if (positional.size() != 2) throw UsageError("give the source folder and the output folder");
  // An empty name is refused as well as a missing one, since the package folder is named after it.
  if (!havePackage || options.package.empty()) throw UsageError("--package NAME is required");
  options.source = positional[0];
  options.output = positional[1];
  return options;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help is recognised only as the sole argument. Among others, "--help" goes through the parser
  // like any option and ends in a usage error.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  PackOptions options;
  try {
    options = ParseCommandLine(args);
  } catch (const UsageError& e) {
    err << "kavra-pack: " << e.what() << "\n" << kUsage;
    return 2;
  }
  // Everything that can fail during the build or while reading the key ends in the handler below
  // with exit code 1, so no standard exception leaves this function.
  try {
    const PackResult result = BuildPackage(options);
    // The total covers the entries of every bundle, so two bundles of 3 and 4 are reported as "2
    // bundles, 7 assets".
    size_t entries = 0;
    for (const BuiltBundle& b : result.bundles) entries += b.entries;
    out << "kavra-pack: " << options.package << ": " << result.bundles.size()
        << (result.bundles.size() == 1 ? " bundle, " : " bundles, ") << entries << (entries == 1 ? " asset" : " assets")
        << " -> " << result.packageFolder.string() << "\n";
    // The key file is loaded here to derive the public half, and only that half is printed, for
    // use as the device's setting.
    if (options.signKey) {
      const Vessa::Ed25519PublicKey key = VersionLogSigner::FromFile(*options.signKey).PublicKey();
      out << "kavra-pack: signed " << Vessa::kVersionLogSignatureName << "; VersionLogPublicKey "
          << Vessa::EncodeBase64(key) << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    err << "kavra-pack: error: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace Kavra::Pack
