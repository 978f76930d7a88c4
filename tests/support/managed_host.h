#pragma once
// What every test program against real Mono does first: the hosts' shared start-up over the built facades;
// and how it reads a built assembly's bytes.

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "startup/host_start.h"

namespace KavraTest {

// Fixture-specific internal calls are added to Runtime::Icalls() before this.
inline void StartFrameworkHost(const char* facadeDirectory) { Kavra::Startup::StartHost(facadeDirectory); }

inline std::vector<std::byte> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<char> chars{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

}  // namespace KavraTest
