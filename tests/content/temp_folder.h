/*
 * Gives the content tests a temporary folder type and helpers that write and read whole files in
 * binary mode, so line endings stay as given.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace content_test {

using TempFolder = KavraTest::TempFolder;

// Missing parent folders are created first, since opening a stream does not do it. An existing
// file is replaced, and the stream closes before the function returns.
inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace content_test
