#pragma once
// MeshBuilder: the vertices and triangles a graphic's mesh is made of while it is being rebuilt. A graphic
// fills it (Graphic::OnPopulateMesh), then the mesh modifiers on its object change it in turn.

#include <cstdint>
#include <span>
#include <vector>

#include "ui/ui_vertex.h"

namespace Engine::UI {

class MeshBuilder {
 public:
  void Clear();
  size_t VertexCount() const { return vertices_.size(); }
  size_t IndexCount() const { return indices_.size(); }

  // @warning index must be below VertexCount().
  const UiVertex& GetVertex(size_t index) const { return vertices_[index]; }
  void SetVertex(size_t index, const UiVertex& vertex) { vertices_[index] = vertex; }
  void AddVertex(const UiVertex& vertex) { vertices_.push_back(vertex); }
  // Indices must name vertices already added; throws Engine::Exception (System.ArgumentOutOfRangeException)
  // otherwise.
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // Four corners in order (bottom-left, top-left, top-right, bottom-right), as two triangles.
  void AddQuad(const UiVertex (&corners)[4]);

  // One vertex per triangle corner (three per triangle), as mesh effects that work on triangles want.
  void GetTriangleStream(std::vector<UiVertex>& out) const;
  // Replaces the content by such a stream; a trailing incomplete triangle is dropped.
  void SetTriangleStream(std::span<const UiVertex> stream);

  const std::vector<UiVertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }

 private:
  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace Engine::UI
