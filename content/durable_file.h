#pragma once
// The update's file helpers below the whole-file writers: flushing to the storage device, the temporary
// name a download is written under, and removing temporaries an earlier run left behind.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vessa {

// The suffix of a download's temporary file.
inline constexpr std::string_view kPartSuffix = ".kavra-part";

// fsync of a file or a folder; empty on success, else the system's error text.
std::string FlushFile(const std::filesystem::path& path);

// fsync of several files, their write-back started together first and the fsyncs of a large batch spread
// over a few threads, so that the flushes share the storage's commits instead of waiting for one each. The error text
// of each file, in order (empty when flushed).
std::vector<std::string> FlushFiles(const std::vector<std::filesystem::path>& paths);

// Creates `folder` and those of its parents that are missing, each new one flushed in its parent, so that a
// file recorded inside it is still found after a power cut; empty on success, else the system's error text.
std::string CreateFolders(const std::filesystem::path& folder);

// Creates `path` (or empties it) and writes `bytes` to it, its folder created (by CreateFolders) when missing; empty on
// success, else the system's error text (a part written stays for the caller), and `step` (when given) is set
// to the step that failed: "cannot create", "cannot write" or "cannot flush" (the close).
std::string WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                           const char** step = nullptr);

// The temporary file a download of `target` is written to, in the target's folder. Within the file-name
// limit of 255 bytes whatever the target's name: a long name gets a short one derived from it.
std::filesystem::path PartFileOf(const std::filesystem::path& target);

// Removes every temporary download file under `folder` (left by a run that crashed or was cut off); the
// number removed. Errors are ignored: a file that stays is written over by the next download of it.
int RemoveStaleParts(const std::filesystem::path& folder);

}  // namespace Vessa
