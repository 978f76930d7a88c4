#pragma once
// The states and kinds shared by bundle entries and load handles.

#include <cstdint>

namespace Vessa {

// Of a bundle entry (its bundle) and of an asset handle (its asset).
enum class LoadState : int32_t {
  NoLoad = 0,
  Loading = 1,
  Finish = 2,
};

// Which package log an entry comes from.
enum class LoadType : int32_t {
  Null = 0,
  File = 1,    // "FileLogs.txt": keyed by asset path
  Depend = 2,  // "DependLogs.txt": keyed by dependency key
  Group = 3,   // "GroupLogs.txt": keyed by a path fragment its assets share
};

}  // namespace Vessa
