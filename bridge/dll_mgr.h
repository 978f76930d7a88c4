#pragma once
// Where the hot-update assembly and its debug symbols are stored, and reading them: plain copies in the
// application folder (Engine::Application::ApplicationFolder, the working directory when empty) for load
// mode Develop, text assets of the default package otherwise.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kavra::Core {

class DllMgr {
 public:
  // Each appends its extensions only when name does not already end with them.
  static std::string GetDllInEditorPath(std::string_view name);
  static std::string GetDllInRuntimePath(std::string_view name);
  static std::string GetPdbInEditorPath(std::string_view name);
  static std::string GetPdbInRuntimePath(std::string_view name);

  // The assembly's stored bytes. Editor: the plain file; build: the encrypted text asset.
  // Throws Engine::Exception: System.IO.FileNotFoundException "DLL not found in: " + path, or
  // System.IO.IOException when the file exists but cannot be read whole.
  static std::vector<uint8_t> GetDllBytes(std::string_view name, bool editor);
  // The symbols' bytes. Editor: the plain file, valid only when written no more than 30 s before the
  // assembly file (System.InvalidOperationException "Pdb is invalid"); build: the text asset
  // (System.IO.FileNotFoundException "Pdb not found in: " + path).
  static std::vector<uint8_t> GetPdbBytes(std::string_view name, bool editor);

  // Replaces bytes by their ECB/PKCS7 cipher text under key, which must have exactly 16 characters
  // (System.InvalidOperationException "key to encrypt has to be length of 16").
  static void SimulateEncryption(std::vector<uint8_t>& bytes, std::string_view key);

  // Loads a text asset of the default package by path and gives its raw bytes, or none when there is
  // no such asset; throws System.InvalidCastException for an asset of another kind. Until set, no
  // asset is found.
  using AssetLoader = std::function<std::optional<std::vector<uint8_t>>(std::string_view path)>;
  static void SetAssetLoader(AssetLoader loader);

 private:
  static std::optional<std::vector<uint8_t>> LoadAsset(std::string_view path);
};

}  // namespace Kavra::Core
