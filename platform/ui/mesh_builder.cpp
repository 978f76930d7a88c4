/*
 * Holds a mesh as a vertex list and an index list, with three indices per triangle.
 * GetTriangleStream copies shared vertices out to one per corner, and SetTriangleStream takes such
 * a stream back with plain rising indices and no sharing.
 */
#include "ui/mesh_builder.h"

#include <string>

#include "engine/exception.h"

namespace Engine::UI {

void MeshBuilder::Clear() {
  vertices_.clear();
  indices_.clear();
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  const size_t n = vertices_.size();
  if (a >= n || b >= n || c >= n)
    throw Exception("System.ArgumentOutOfRangeException",
                    "A triangle names a vertex that does not exist (" + std::to_string(n) + " vertices).");
  indices_.insert(indices_.end(), {a, b, c});
}

void MeshBuilder::AddQuad(const UiVertex (&corners)[4]) {
  const auto first = static_cast<uint32_t>(vertices_.size());
  for (const UiVertex& v : corners) vertices_.push_back(v);
  // With 4 vertices already present, first is 4 and the indices are 4, 5, 6 and 6, 7, 4.
  indices_.insert(indices_.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
}

void MeshBuilder::GetTriangleStream(std::vector<UiVertex>& out) const {
  out.clear();
  out.reserve(indices_.size());
  for (uint32_t i : indices_) out.push_back(vertices_[i]);
}

void MeshBuilder::SetTriangleStream(std::span<const UiVertex> stream) {
  // The stream must not view this builder's own vertices, because they are cleared before it is
  // read.
  Clear();
  // A stream of 8 vertices keeps 6.
  const size_t usable = stream.size() - stream.size() % 3;
  vertices_.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(usable));
  indices_.reserve(usable);
  for (size_t i = 0; i < usable; ++i) indices_.push_back(static_cast<uint32_t>(i));
}

}  // namespace Engine::UI
