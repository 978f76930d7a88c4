// Engine.UI.Graphic, Engine.UI.MaskableGraphic and Engine.UI.VertexHelper: the base bodies of a managed
// graphic's members run the native graphic's own members (qualified calls, never an adaptor's overrides) of
// the component that hosts it.

#include <cstdint>
#include <string>

#include "engine/exception.h"
#include "engine/object.h"
#include "runtime/glue/engine_icalls.h"
#include "runtime/icall.h"
#include "ui/maskable_graphic.h"
#include "ui/mesh_builder.h"

namespace Runtime {

namespace {

using Engine::Color;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;

// The native graphic a managed graphic's id names.
Engine::UI::MaskableGraphic& Native(uint64_t id) {
  // One null check covers two cases: an id without an object, since dynamic_cast of null gives
  // null, and an object that is not a MaskableGraphic. Both raise the same NullReference error.
  auto* graphic = dynamic_cast<Engine::UI::MaskableGraphic*>(Engine::Object::Find(Engine::ObjectId::FromPacked(id)));
  if (graphic == nullptr) throw Engine::Exception::NullReference("This graphic has no native graphic behind it.");
  return *graphic;
}

using G = Engine::UI::MaskableGraphic;
// The G:: prefix turns off virtual dispatch. Without it, a managed override that calls its base
// body could be sent back to the override through the adaptor and recurse without end. Keep the
// prefix on new members of this group.
Color GetColor(uint64_t id) { return Native(id).G::GetColor(); }
void SetColor(uint64_t id, Color value) { Native(id).G::SetColor(value); }
bool GetRaycastTarget(uint64_t id) { return Native(id).G::RaycastTarget(); }
void SetRaycastTarget(uint64_t id, bool value) { Native(id).G::SetRaycastTarget(value); }
std::string GetDefaultMaterial(uint64_t id) { return Native(id).G::DefaultMaterial(); }
std::string GetMaterial(uint64_t id) { return Native(id).G::Material(); }
void SetMaterial(uint64_t id, std::string value) { Native(id).G::SetMaterial(std::move(value)); }
std::string GetMaterialForRendering(uint64_t id) { return Native(id).G::MaterialForRendering(); }
std::string GetMainTexture(uint64_t id) { return Native(id).G::MainTexture(); }
// Serves the parameterless void members through one internal call. The numbers are a contract with
// the managed side, so a member can be added at the end, but renumbering needs both sides changed
// together. The id is resolved first: a missing graphic with member 99 reports the missing
// graphic, not the bad number.
void Call(uint64_t id, int32_t member) {
  G& g = Native(id);
  switch (member) {
    case 0: g.G::SetAllDirty(); return;
    case 1: g.G::SetLayoutDirty(); return;
    case 2: g.G::SetVerticesDirty(); return;
    case 3: g.G::SetMaterialDirty(); return;
    case 4: g.G::LayoutComplete(); return;
    case 5: g.G::GraphicUpdateComplete(); return;
    case 6: g.G::UpdateMaterial(); return;
    case 7: g.G::UpdateGeometry(); return;
    case 8: g.G::SetNativeSize(); return;
    case 9: g.G::RecalculateClipping(); return;
    case 10: g.G::RecalculateMasking(); return;
    case 11: g.G::OnCullingChanged(); return;
    default: throw Engine::Exception::Argument("No graphic member " + std::to_string(member) + ".");
  }
}
void RebuildStage(uint64_t id, int32_t stage) {
  // Checks the number before the cast, so an out-of-range integer does not become a CanvasUpdate
  // value. The check treats LatePreRender as the highest stage; a stage added after it would be
  // refused until this bound moves. Unlike in Call, the number is tested before the id.
  if (stage < 0 || stage > static_cast<int32_t>(Engine::UI::CanvasUpdate::LatePreRender))
    throw Engine::Exception::Argument("No canvas update stage " + std::to_string(stage) + ".");
  Native(id).G::Rebuild(static_cast<Engine::UI::CanvasUpdate>(stage));
}
// The builder's address travels through managed code as a 64-bit integer. Zero means that no
// rebuild is in progress and raises an error. A nonzero value must be the address of a MeshBuilder
// that still exists, because it is cast back without a lookup, unlike the ids that Native
// resolves.
Engine::UI::MeshBuilder& Mesh(int64_t native) {
  if (native == 0)
    throw Engine::Exception::InvalidOperation(
        "The vertex helper is used outside the mesh rebuild that handed it over.");
  return *reinterpret_cast<Engine::UI::MeshBuilder*>(static_cast<intptr_t>(native));
}
// Needs both a live graphic and a builder address from the current rebuild. Either failure throws
// before any geometry is written.
void PopulateMesh(uint64_t id, int64_t native) { Native(id).PopulateBaseMesh(Mesh(native)); }
// Managed code supplies just the point; the second argument of Raycast is null for calls that come
// this way.
bool RaycastAt(uint64_t id, Vector2 sp) { return Native(id).G::Raycast(sp, nullptr); }
void CrossFade(uint64_t id, Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  Native(id).G::CrossFadeColor(target, duration, ignoreTimeScale, useAlpha, useRGB);
}
void CrossFadeAlphaOf(uint64_t id, float alpha, float duration, bool ignoreTimeScale) {
  Native(id).G::CrossFadeAlpha(alpha, duration, ignoreTimeScale);
}
bool IsActiveOf(uint64_t id) { return Native(id).G::IsActive(); }
// Materials cross this boundary as strings, both the base material passed in and the result.
std::string ModifiedMaterial(uint64_t id, std::string baseMaterial) {
  return Native(id).G::GetModifiedMaterial(baseMaterial);
}
// CullBy and ClipBy take the same arguments but reach different members, so the compiler would not
// notice a swap. The rectangle is passed on even when validRect is false; the flag tells the
// native member how to treat it.
void CullBy(uint64_t id, Rect clipRect, bool validRect) { Native(id).G::Cull(clipRect, validRect); }
void ClipBy(uint64_t id, Rect clipRect, bool validRect) { Native(id).G::SetClipRect(clipRect, validRect); }
void ClipSoftness(uint64_t id, Vector2 softness) { Native(id).G::SetClipSoftness(softness); }

// The counts are narrowed to int32_t, the type the managed side receives.
int32_t VertexCount(int64_t native) { return static_cast<int32_t>(Mesh(native).VertexCount()); }
int32_t IndexCount(int64_t native) { return static_cast<int32_t>(Mesh(native).IndexCount()); }
void ClearMesh(int64_t native) { Mesh(native).Clear(); }
// Just position, colour and one texture coordinate come from managed code; any other vertex data
// is whatever UiVertex::At fills in.
void AddVertex(int64_t native, Vector3 position, Color color, Vector2 uv0) {
  Mesh(native).AddVertex(Engine::UI::UiVertex::At(position, color, uv0));
}
void AddTriangleOf(int64_t native, int32_t a, int32_t b, int32_t c) {
  // Managed indexes are signed but the builder takes unsigned ones. Without this test, -1 would
  // turn into 4294967295 in the cast.
  if (a < 0 || b < 0 || c < 0)
    throw Engine::Exception("System.ArgumentOutOfRangeException", "A triangle index is negative.");
  Mesh(native).AddTriangle(static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c));
}

}  // namespace

void RegisterUiIcalls(IcallRegistry& registry) {
  // Even these Graphic entries require a MaskableGraphic behind the id, because they all go
  // through Native, which casts to that type.
  registry.Add("Engine.UI.Graphic", {
                                        Icall<&GetColor>("GetColor"),
                                        Icall<&SetColor>("SetColor"),
                                        Icall<&GetRaycastTarget>("GetRaycastTarget"),
                                        Icall<&SetRaycastTarget>("SetRaycastTarget"),
                                        Icall<&GetDefaultMaterial>("GetDefaultMaterial"),
                                        Icall<&GetMaterial>("GetMaterial"),
                                        Icall<&SetMaterial>("SetMaterial"),
                                        Icall<&GetMaterialForRendering>("GetMaterialForRendering"),
                                        Icall<&GetMainTexture>("GetMainTexture"),
                                        Icall<&Call>("Call"),
                                        Icall<&RebuildStage>("RebuildStage"),
                                        Icall<&PopulateMesh>("PopulateMesh"),
                                        Icall<&RaycastAt>("RaycastAt"),
                                        Icall<&CrossFade>("CrossFade"),
                                        Icall<&CrossFadeAlphaOf>("CrossFadeAlphaOf"),
                                        Icall<&IsActiveOf>("IsActiveOf"),
                                    });
  registry.Add("Engine.UI.MaskableGraphic", {
                                                Icall<&ModifiedMaterial>("ModifiedMaterial"),
                                                Icall<&CullBy>("CullBy"),
                                                Icall<&ClipBy>("ClipBy"),
                                                Icall<&ClipSoftness>("ClipSoftness"),
                                            });
  // These calls take the builder's address instead of a graphic's id, so they work only while a
  // rebuild has handed one over. PopulateMesh in the Graphic table is the one call that takes
  // both.
  registry.Add("Engine.UI.VertexHelper", {
                                             Icall<&VertexCount>("VertexCount"),
                                             Icall<&IndexCount>("IndexCount"),
                                             Icall<&ClearMesh>("ClearMesh"),
                                             Icall<&AddVertex>("AddVertex"),
                                             Icall<&AddTriangleOf>("AddTriangleOf"),
                                         });
}

}  // namespace Runtime
