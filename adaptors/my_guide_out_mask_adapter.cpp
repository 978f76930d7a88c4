/*
 * Lets a hosted managed class override the members of a native maskable graphic. A forwarded
 * member asks Over for the override on each call, then either invokes it through Call and converts
 * the result, or runs the native MyGuideOutMask version. Materials and textures are names on the
 * native side and objects on the managed side, so MaterialObject and NameOf translate between the
 * two. The transform and the scene object are found by getter name instead, with the component's
 * own as the fallback.
 */
#include "adaptors/my_guide_out_mask_adapter.h"

#include "bridge/adaptor_support.h"
#include "engine/exception.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "runtime/wrapped_object.h"

namespace ProjectAdapter {

using Adapter = MyGuideOutMaskAdapter::Adapter;
using Member = MyGuideOutMaskAdapter::Member;
using Engine::Color;
using Engine::Rect;
using Engine::Vector2;
using Runtime::Arg;

namespace {

// Accessors by the names the metadata gives them; members 34 and 35 are not virtual and have no descriptor.
// clang-format off
constexpr Kavra::Adaptors::HookSpec kMembers[] = {
    {"KIsRaycastLocationValid", 2}, {"GetModifiedMaterial", 1}, {"Cull", 2}, {"SetClipRect", 2},
    {"SetClipSoftness", 1}, {"RecalculateClipping", 0}, {"RecalculateMasking", 0}, {"get_color", 0},
    {"set_color", 1}, {"get_raycastTarget", 0}, {"set_raycastTarget", 1}, {"SetAllDirty", 0},
    {"SetLayoutDirty", 0}, {"SetVerticesDirty", 0}, {"SetMaterialDirty", 0}, {"get_defaultMaterial", 0},
    {"get_material", 0}, {"set_material", 1}, {"get_materialForRendering", 0}, {"get_mainTexture", 0},
    {"OnCullingChanged", 0}, {"Rebuild", 1}, {"LayoutComplete", 0}, {"GraphicUpdateComplete", 0},
    {"UpdateMaterial", 0}, {"UpdateGeometry", 0}, {"OnPopulateMesh", 1}, {"SetNativeSize", 0},
    {"Raycast", 2}, {"CrossFadeColor", 4}, {"CrossFadeColor", 5}, {"CrossFadeAlpha", 3}, {"IsActive", 0}};
// clang-format on
static_assert(std::size(kMembers) == MyGuideOutMaskAdapter::kMemberCount - 2);

// The enum value is the row in kMembers, so both must keep the same order. The size check above
// catches a missing row, but not two swapped ones.
constexpr std::size_t Index(Member member) { return static_cast<std::size_t>(member); }

}  // namespace

Adapter::Adapter() : Clonable(Kavra::Core::EntryGate::HostSceneObject), members_("MyGuideOutMask", kMembers) {
  KeepBasePasses(Engine::FramePass::LateUpdate);
  UseSceneObjectMember();
}
Adapter::Adapter(const Adapter& other) : Clonable(other), members_("MyGuideOutMask", kMembers) {
  // The callback captures `this`, so a copy installs its own rather than share one that reads the
  // source adaptor.
  UseSceneObjectMember();
}

// The wake-up, the entries' parent and the root-motion fallback read the scene object through member 35.
void Adapter::UseSceneObjectMember() {
  // The component passed in is ignored, since SceneObjectMember works on the captured adaptor.
  Shape().SetHostObject([this](Engine::Component&) -> Engine::SceneObject& { return SceneObjectMember(); });
}
// Delegating first puts the scene-object callback in place before BindHot runs.
Adapter::Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance) : Adapter() { BindHot(domain, instance); }
Adapter::~Adapter() = default;

// Null both while unbound and when the class has no override, so callers need one test to choose
// the native path. A method returned here also means that HotInstance and HotDomain are set, which
// Call, MaterialObject and NameOf rely on.
const Runtime::Method* Adapter::Over(Member member) const { return members_.OverrideFor(*this, Index(member)); }
bool Adapter::Overrides(Member member) const {
  // These two have no row in kMembers, so they cannot go through Over. True here means that the
  // getter was found, ran and gave an engine object.
  if (member == Member::GetTransform) return Getter("get_transform") != nullptr;
  if (member == Member::GetSceneObject) return Getter("get_sceneObject") != nullptr;
  return Over(member) != nullptr;
}

Runtime::ObjectRef Adapter::Call(const Runtime::Method& method, std::initializer_list<Arg> args) const {
  return method.Invoke(HotInstance(), args);
}

// Makes a new managed object on each call, with the name as its one constructor argument, so an
// override gets a different object each time even for the same name.
Runtime::ObjectRef Adapter::MaterialObject(const std::string& name) const {
  Runtime::Class* type = HotDomain()->FindClass("Engine.UI.Material");
  if (type == nullptr)
    throw Engine::Exception("System.TypeLoadException", "The engine facade has no Engine.UI.Material.");
  return type->Instantiate({name});
}

// The way back from a managed material or texture to a native name. A null object, a class without
// a `name` field and a value that is not a string all give an empty string.
std::string Adapter::NameOf(Runtime::ObjectRef named) const {
  if (named.IsNull()) return {};
  Runtime::Field* name = HotDomain()->ClassOf(named).FindField("name");
  Runtime::ObjectRef text = name != nullptr ? name->Get(named) : Runtime::ObjectRef();
  return text.IsString() ? text.Utf8() : std::string();
}

// --- Members 1 to 33 ------------------------------------------------------------------------------------------

bool Adapter::KIsRaycastLocationValid(Vector2 sp, const Component* eventCamera) {
  const Runtime::Method* m = Over(Member::KIsRaycastLocationValid);
  return m ? Call(*m, {sp, nullptr}).Unbox<bool>() : MyGuideOutMask::KIsRaycastLocationValid(sp, eventCamera);
}
// Converts on both sides of the call: given "A", an override receives an object named "A", and if
// it returns one named "B" the result is "B".
std::string Adapter::GetModifiedMaterial(const std::string& baseMaterial) const {
  const Runtime::Method* m = Over(Member::GetModifiedMaterial);
  return m ? NameOf(Call(*m, {MaterialObject(baseMaterial)})) : MyGuideOutMask::GetModifiedMaterial(baseMaterial);
}
// As in the other void members, exactly one path runs: an override replaces the native step and is
// not added to it.
void Adapter::Cull(Rect clipRect, bool validRect) {
  if (const Runtime::Method* m = Over(Member::Cull))
    Call(*m, {clipRect, validRect});
  else
    MyGuideOutMask::Cull(clipRect, validRect);
}
void Adapter::SetClipRect(Rect clipRect, bool validRect) {
  if (const Runtime::Method* m = Over(Member::SetClipRect))
    Call(*m, {clipRect, validRect});
  else
    MyGuideOutMask::SetClipRect(clipRect, validRect);
}
void Adapter::SetClipSoftness(Vector2 softness) {
  if (const Runtime::Method* m = Over(Member::SetClipSoftness))
    Call(*m, {softness});
  else
    MyGuideOutMask::SetClipSoftness(softness);
}
void Adapter::RecalculateClipping() {
  if (const Runtime::Method* m = Over(Member::RecalculateClipping))
    Call(*m, {});
  else
    MyGuideOutMask::RecalculateClipping();
}
void Adapter::RecalculateMasking() {
  if (const Runtime::Method* m = Over(Member::RecalculateMasking))
    Call(*m, {});
  else
    MyGuideOutMask::RecalculateMasking();
}
Color Adapter::GetColor() const {
  const Runtime::Method* m = Over(Member::GetColor);
  return m ? Call(*m, {}).Unbox<Color>() : MyGuideOutMask::GetColor();
}
void Adapter::SetColor(Color color) {
  if (const Runtime::Method* m = Over(Member::SetColor))
    Call(*m, {color});
  else
    MyGuideOutMask::SetColor(color);
}
bool Adapter::RaycastTarget() const {
  const Runtime::Method* m = Over(Member::GetRaycastTarget);
  return m ? Call(*m, {}).Unbox<bool>() : MyGuideOutMask::RaycastTarget();
}
void Adapter::SetRaycastTarget(bool target) {
  if (const Runtime::Method* m = Over(Member::SetRaycastTarget))
    Call(*m, {target});
  else
    MyGuideOutMask::SetRaycastTarget(target);
}
void Adapter::SetAllDirty() {
  if (const Runtime::Method* m = Over(Member::SetAllDirty))
    Call(*m, {});
  else
    MyGuideOutMask::SetAllDirty();
}
void Adapter::SetLayoutDirty() {
  if (const Runtime::Method* m = Over(Member::SetLayoutDirty))
    Call(*m, {});
  else
    MyGuideOutMask::SetLayoutDirty();
}
void Adapter::SetVerticesDirty() {
  if (const Runtime::Method* m = Over(Member::SetVerticesDirty))
    Call(*m, {});
  else
    MyGuideOutMask::SetVerticesDirty();
}
void Adapter::SetMaterialDirty() {
  if (const Runtime::Method* m = Over(Member::SetMaterialDirty))
    Call(*m, {});
  else
    MyGuideOutMask::SetMaterialDirty();
}
std::string Adapter::DefaultMaterial() const {
  const Runtime::Method* m = Over(Member::GetDefaultMaterial);
  return m ? NameOf(Call(*m, {})) : MyGuideOutMask::DefaultMaterial();
}
std::string Adapter::Material() const {
  const Runtime::Method* m = Over(Member::GetMaterial);
  return m ? NameOf(Call(*m, {})) : MyGuideOutMask::Material();
}
// Only one branch uses the name, so moving it into the base is its last use.
void Adapter::SetMaterial(std::string material) {
  if (const Runtime::Method* m = Over(Member::SetMaterial))
    Call(*m, {MaterialObject(material)});
  else
    MyGuideOutMask::SetMaterial(std::move(material));
}
std::string Adapter::MaterialForRendering() const {
  const Runtime::Method* m = Over(Member::GetMaterialForRendering);
  return m ? NameOf(Call(*m, {})) : MyGuideOutMask::MaterialForRendering();
}
std::string Adapter::MainTexture() const {
  const Runtime::Method* m = Over(Member::GetMainTexture);
  return m ? NameOf(Call(*m, {})) : MyGuideOutMask::MainTexture();
}
void Adapter::OnCullingChanged() {
  if (const Runtime::Method* m = Over(Member::OnCullingChanged))
    Call(*m, {});
  else
    MyGuideOutMask::OnCullingChanged();
}
void Adapter::Rebuild(Engine::UI::CanvasUpdate stage) {
  // The stage crosses as its integer value, so the managed enum must number the stages as
  // CanvasUpdate does.
  if (const Runtime::Method* m = Over(Member::Rebuild))
    Call(*m, {static_cast<int32_t>(stage)});
  else
    MyGuideOutMask::Rebuild(stage);
}
void Adapter::LayoutComplete() {
  if (const Runtime::Method* m = Over(Member::LayoutComplete))
    Call(*m, {});
  else
    MyGuideOutMask::LayoutComplete();
}
void Adapter::GraphicUpdateComplete() {
  if (const Runtime::Method* m = Over(Member::GraphicUpdateComplete))
    Call(*m, {});
  else
    MyGuideOutMask::GraphicUpdateComplete();
}
void Adapter::UpdateMaterial() {
  if (const Runtime::Method* m = Over(Member::UpdateMaterial))
    Call(*m, {});
  else
    MyGuideOutMask::UpdateMaterial();
}
void Adapter::UpdateGeometry() {
  if (const Runtime::Method* m = Over(Member::UpdateGeometry))
    Call(*m, {});
  else
    MyGuideOutMask::UpdateGeometry();
}
// Without an override the builder goes straight to the base and no helper is made. With one, a new
// helper carries the address of `mesh` in its `native` field.
void Adapter::OnPopulateMesh(Engine::UI::MeshBuilder& mesh) {
  const Runtime::Method* m = Over(Member::OnPopulateMesh);
  if (m == nullptr) {
    MyGuideOutMask::OnPopulateMesh(mesh);
    return;
  }
  // The managed helper reaches `mesh` only during this call.
  Runtime::Class* type = HotDomain()->FindClass("Engine.UI.VertexHelper");
  Runtime::Field* native = type ? type->FindField("native") : nullptr;
  // One test covers both a missing class and a missing field, before any helper is made.
  if (native == nullptr)
    throw Engine::Exception("System.TypeLoadException", "The engine facade has no Engine.UI.VertexHelper.");
  Runtime::ObjectRef helper = type->Instantiate();
  native->Set(helper, static_cast<int64_t>(reinterpret_cast<intptr_t>(&mesh)));
  // The destructor clears the address after a normal return and also when Call throws. Managed
  // code may keep the helper, which would otherwise still point to a builder that is gone.
  struct Detach {
    Runtime::Field* field;
    Runtime::ObjectRef helper;
    ~Detach() { field->Set(helper, int64_t{0}); }
  } detach{native, helper};
  Call(*m, {helper});
}
void Adapter::SetNativeSize() {
  if (const Runtime::Method* m = Over(Member::SetNativeSize))
    Call(*m, {});
  else
    MyGuideOutMask::SetNativeSize();
}
bool Adapter::Raycast(Vector2 screenPoint, const Component* eventCamera) {
  const Runtime::Method* m = Over(Member::Raycast);
  return m ? Call(*m, {screenPoint, nullptr}).Unbox<bool>() : MyGuideOutMask::Raycast(screenPoint, eventCamera);
}
void Adapter::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  if (const Runtime::Method* m = Over(Member::CrossFadeColor))
    Call(*m, {target, duration, ignoreTimeScale, useAlpha});
  else
    MyGuideOutMask::CrossFadeColor(target, duration, ignoreTimeScale, useAlpha);
}
// Shares its metadata name with the overload above; the parameter count, 5 against 4, tells the
// descriptors apart. Overriding one leaves the other on the native path.
void Adapter::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  if (const Runtime::Method* m = Over(Member::CrossFadeColorRgb))
    Call(*m, {target, duration, ignoreTimeScale, useAlpha, useRGB});
  else
    MyGuideOutMask::CrossFadeColor(target, duration, ignoreTimeScale, useAlpha, useRGB);
}
void Adapter::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  if (const Runtime::Method* m = Over(Member::CrossFadeAlpha))
    Call(*m, {alpha, duration, ignoreTimeScale});
  else
    MyGuideOutMask::CrossFadeAlpha(alpha, duration, ignoreTimeScale);
}
bool Adapter::IsActive() const {
  const Runtime::Method* m = Over(Member::IsActive);
  return m ? Call(*m, {}).Unbox<bool>() : MyGuideOutMask::IsActive();
}

// --- Members 34 and 35 ---------------------------------------------------------------------------------------

Engine::Object* Adapter::Getter(const char* name) const {
  // A non-virtual member has no override to resolve, so its getter is searched by name, without
  // parameters, on the hosted object's class. No class or no such method gives null, which callers
  // take as the cue to use the native member.
  const Runtime::Class* type = Shape().InstanceClass();
  const Runtime::Method* getter = type ? Kavra::Core::GameMethod(*type, name, 0) : nullptr;
  return getter ? Runtime::EngineObjectOf(getter->Invoke(HotInstance())) : nullptr;
}
// The cast gives null for a null pointer and for an engine object of another type, so both cases
// end at the component's own transform.
Engine::Transform& Adapter::TransformMember() const {
  auto* found = dynamic_cast<Engine::Transform*>(Getter("get_transform"));
  return found ? *found : GetTransform();
}
// Falls back to Owner() in the same way. The callback set in UseSceneObjectMember returns this
// result, so a managed getter can direct the shape to another scene object.
Engine::SceneObject& Adapter::SceneObjectMember() const {
  auto* found = dynamic_cast<Engine::SceneObject*>(Getter("get_sceneObject"));
  return found ? *found : Owner();
}

// --- Engine callbacks ---------------------------------------------------------------------

void Adapter::OnEnabled() {
  // The graphic's own step first: a mask enabled again rebuilds before the managed OnEnable sees it.
  MyGuideOutMask::OnEnabled();
  // Qualified like the call above, since a plain call would enter this override again without end.
  HotAdaptorComponent::OnEnabled();
}

}  // namespace ProjectAdapter
