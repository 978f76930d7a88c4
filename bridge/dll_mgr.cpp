/*
 * Builds the storage paths of assemblies and their symbols and reads their bytes from one of two
 * sources. With editor set, the path is taken under the application folder and read through
 * FileMgr; otherwise it goes to the asset loader, which SetAssetLoader must have installed first.
 * The loader and the mutex guarding it are the state shared between calls. Bytes are returned as
 * the source gives them, with no decryption on the way.
 */
#include "bridge/dll_mgr.h"

#include <chrono>
#include <filesystem>
#include <mutex>

#include "bridge/crypto_mgr.h"
#include "bridge/file_mgr.h"
#include "bridge/utf8_text.h"
#include "core/const_mgr.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "engine/log.h"

namespace fs = std::filesystem;

namespace Kavra::Core {
namespace {

struct Settings {
  std::mutex mutex;
  DllMgr::AssetLoader loader;
};

Settings& GetSettings() {
  // Built on first use, which C++ makes thread-safe, so even a call during static initialisation
  // finds a ready mutex.
  static Settings settings;
  return settings;
}

std::string WithSuffix(std::string text, std::string_view suffix) {
  if (!text.ends_with(suffix)) text += suffix;
  return text;
}

Engine::Exception NotFound(std::string message) {
  return Engine::Exception("System.IO.FileNotFoundException", std::move(message));
}

fs::path InApplicationFolder(std::string_view relative) {
  return fs::path(Engine::Application::ApplicationFolder()) / fs::path(std::string(relative));
}

// The file's bytes, or a defined error when it exists but cannot be read whole (the read's own
// failure is already in the exception log).
std::vector<uint8_t> ReadWhole(const fs::path& file, std::string_view what, std::string_view path) {
  auto bytes = FileMgr::FileToByte(file);
  if (!bytes)
    throw Engine::Exception("System.IO.IOException", std::string(what) + " could not be read: " + std::string(path));
  return std::move(*bytes);
}

}  // namespace

std::string DllMgr::GetDllInEditorPath(std::string_view name) {
  return WithSuffix(std::string(ConstMgr::DLLSourceFolder).append(name), ConstMgr::DLLExtension);
}

std::string DllMgr::GetDllInRuntimePath(std::string_view name) {
  return WithSuffix(std::string(ConstMgr::DLLBytesFolder).append(name), ConstMgr::BytesExtension);
}

std::string DllMgr::GetPdbInEditorPath(std::string_view name) {
  return WithSuffix(std::string(ConstMgr::PdbSourceFolder).append(name), ConstMgr::PdbExtension);
}

std::string DllMgr::GetPdbInRuntimePath(std::string_view name) {
  // The inner call finishes the symbol name before the outer one adds the asset extension;
  // swapping them would reverse the two extensions.
  return WithSuffix(WithSuffix(std::string(ConstMgr::PdbBytesFolder).append(name), ConstMgr::PdbExtension),
                    ConstMgr::BytesExtension);
}

std::vector<uint8_t> DllMgr::GetDllBytes(std::string_view name, bool editor) {
  if (editor) {
    const std::string path = GetDllInEditorPath(name);
    const fs::path file = InApplicationFolder(path);
    // Tested first so that a missing file gets its own error type, apart from the IOException
    // ReadWhole throws when no bytes come back.
    if (!FileMgr::HasFile(file)) throw NotFound("DLL not found in: " + path);
    return ReadWhole(file, "DLL", path);
  }
  const std::string path = GetDllInRuntimePath(name);
  Engine::Debug::Log("name = " + std::string(name) + "   path = " + path);
  auto bytes = LoadAsset(path);
  if (!bytes) throw NotFound("DLL not found in: " + path);
  return std::move(*bytes);
}

std::vector<uint8_t> DllMgr::GetPdbBytes(std::string_view name, bool editor) {
  if (editor) {
    const fs::path dll = InApplicationFolder(GetDllInEditorPath(name));
    const std::string path = GetPdbInEditorPath(name);
    const fs::path pdb = InApplicationFolder(path);
    // Symbols written well before the assembly belong to an older build of it. A missing assembly
    // leaves nothing to compare with and counts as invalid too.
    std::error_code dllError, pdbError;
    const auto dllTime = fs::last_write_time(dll, dllError);
    const auto pdbTime = fs::last_write_time(pdb, pdbError);
    // The errors are tested before the subtraction, since a failed query gives no usable time. An
    // assembly 29 s newer than its symbols passes, one exactly 30 s newer is refused, and symbols
    // newer than the assembly give a negative difference and pass.
    if (!FileMgr::HasFile(pdb) || dllError || pdbError || dllTime - pdbTime >= std::chrono::seconds(30))
      throw Engine::Exception::InvalidOperation("Pdb is invalid");
    return ReadWhole(pdb, "Pdb", path);
  }
  const std::string path = GetPdbInRuntimePath(name);
  auto bytes = LoadAsset(path);
  if (!bytes) throw NotFound("Pdb not found in: " + path);
  return std::move(*bytes);
}

void DllMgr::SimulateEncryption(std::vector<uint8_t>& bytes, std::string_view key) {
  // Checked before anything is written, so a refused key leaves bytes as they were.
  if (Utf16Length(key) != 16) throw Engine::Exception::InvalidOperation("key to encrypt has to be length of 16");
  bytes = CryptoMgr::AesEncrypt(bytes, key, CipherMode::ECB, PaddingMode::PKCS7);
}

void DllMgr::SetAssetLoader(AssetLoader loader) {
  auto& settings = GetSettings();
  std::lock_guard lock(settings.mutex);
  settings.loader = std::move(loader);
}

std::optional<std::vector<uint8_t>> DllMgr::LoadAsset(std::string_view path) {
  AssetLoader loader;
  {
    auto& settings = GetSettings();
    std::lock_guard lock(settings.mutex);
    // Copied so that the call below runs without the lock: a slow loader then holds up no other
    // caller, and one that calls SetAssetLoader does not deadlock on this non-recursive mutex. A
    // load already under way keeps its old loader.
    loader = settings.loader;
  }
  if (!loader) return std::nullopt;
  return loader(path);
}

}  // namespace Kavra::Core
