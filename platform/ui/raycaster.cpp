/*
 * Finds the graphics under a screen point and orders them topmost first. RaycastAll gathers the
 * graphics in hierarchy order, hit-tests them one by one and sorts the hits; Raycast does the same
 * work and keeps the front entry.
 */
#include "ui/raycaster.h"

#include <algorithm>

#include "engine/guarded_call.h"
#include "ui/canvas.h"
#include "ui/graphic.h"

namespace Engine::UI {

std::vector<RaycastResult> Raycaster::RaycastAll(Vector2 screenPoint) {
  // Filters are foreign code: list the graphics first, test them after the walk.
  std::vector<Graphic*> graphics;
  SceneObject::VisitLoaded(false, [&graphics](SceneObject& o) {
    o.GetComponents(graphics);
    return true;
  });
  CallbackScope scope;  // keeps destroyed graphics' memory until the tests are done
  std::vector<RaycastResult> hits;
  int depth = 0;
  for (Graphic* g : graphics) {
    // Counted before the skips below, so depth is the place in the walk whatever happened to
    // earlier graphics.
    ++depth;
    if (!Object::IsAlive(g)) continue;
    bool hit = false;
    GuardedCall(g, [&] { hit = g->HitTest(screenPoint); });
    // The hit test can run filters that destroy the graphic, so it is checked again before use.
    if (!hit || !Object::IsAlive(g)) continue;
    const Canvas* canvas = g->GetCanvas();
    RaycastResult r;
    r.object = &g->Owner();
    r.graphic = g;
    r.screenPosition = screenPoint;
    r.sortingOrder = canvas != nullptr ? canvas->RootCanvas().SortingOrder() : 0;
    r.depth = depth;
    hits.push_back(r);
  }
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
    // Sorting orders 0, 5, 0 at depths 1, 2, 3 come out as depths 2, 3, 1.
    return a.sortingOrder != b.sortingOrder ? a.sortingOrder > b.sortingOrder : a.depth > b.depth;
  });
  return hits;
}

RaycastResult Raycaster::Raycast(Vector2 screenPoint) {
  std::vector<RaycastResult> hits = RaycastAll(screenPoint);
  return hits.empty() ? RaycastResult{} : hits.front();
}

}  // namespace Engine::UI
