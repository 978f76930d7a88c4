#pragma once
// A structural check of an assembly image before the runtime sees it. The runtime trusts much of what an
// image says (sizes, offsets, row counts, indexes) and stops the whole process on some inconsistencies;
// an image that passes this check has consistent PE headers, a CLI header and metadata root inside its
// sections, well-formed stream headers and heaps, a tables stream whose every cell (heap index, table
// index, coded index, list range) points inside what exists, blobs whose lengths stay inside their heap,
// and method bodies whose headers and code stay inside their section.

#include <cstddef>
#include <span>
#include <string>

namespace Runtime {

// Empty when the image passes, else what is wrong with it (a short English phrase).
std::string CheckAssemblyImage(std::span<const std::byte> image);

}  // namespace Runtime
