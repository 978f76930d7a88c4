#pragma once
// Whole-file replacement that never leaves a half-written file under the real name: the bytes go to a
// temporary file in the same folder, are flushed, the temporary is renamed over the target, and the folder
// is flushed so that the rename survives a power cut.

#include <filesystem>
#include <string_view>

namespace Engine {

// Throws Engine::Exception (System.IO.IOException) when the file cannot be written; the target then keeps
// its previous content.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace Engine
