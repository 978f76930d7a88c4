// Tools: values of managed fields from stored texts and engine objects.

#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

#include "core/hot_adaptor.h"
#include "core/tools.h"
#include "core/tools_lookup.h"
#include "engine/component_registry.h"
#include "engine/exception.h"
#include "runtime/class.h"
#include "runtime/collection_type.h"
#include "runtime/domain.h"
#include "runtime/marshal.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Core {

namespace {

Engine::Exception BadFormat() {
  return Engine::Exception("System.FormatException", "Input string was not in a correct format.");
}
// The type text carries its own article, as in "an Int16", because it is placed into the sentence
// unchanged.
Engine::Exception Overflow(std::string_view type) {
  return Engine::Exception("System.OverflowException",
                           "Value was either too large or too small for " + std::string(type) + ".");
}

// The number part of a stored text: surrounding blanks and one leading '+' are allowed, as the runtime's
// invariant parsers allow them.
std::string_view NumberPart(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // std::from_chars rejects a leading plus, so it is removed: "+5" becomes "5". "+-5" and a lone
  // "+" keep theirs and fail as badly formed.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

// Independent of the locale, and the whole text has to be a number: "12x" is a format error. For a
// Byte "300" overflows, while "-1" is a format error, because from_chars takes no minus sign for
// unsigned types.
template <typename T>
T ParseNumber(std::string_view text, std::string_view typeName) {
  text = NumberPart(text);
  T value{};
  std::from_chars_result result;
  if constexpr (std::is_floating_point_v<T>)
    result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  else
    result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Tested before the leftover check, so "300x" for a Byte reports the overflow and not the
  // format.
  if (result.ec == std::errc::result_out_of_range) throw Overflow(typeName);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty()) throw BadFormat();
  return value;
}

// The primitive `kind` parsed from `val` and handed to `make` as that C++ type (a decimal goes as the managed
// object the support library parses); `none` for any other type.
template <typename Make, typename None>
auto ParsePrimitive(const Runtime::Domain& domain, Tools::Primitive kind, std::string_view val, Make make, None none) {
  using P = Tools::Primitive;
  // The template argument sets the accepted range; the text beside it is used only in the overflow
  // message.
  switch (kind) {
    case P::SByte: return make(ParseNumber<int8_t>(val, "an SByte"));
    case P::Byte: return make(ParseNumber<uint8_t>(val, "an unsigned byte"));
    case P::Int16: return make(ParseNumber<int16_t>(val, "an Int16"));
    case P::UInt16: return make(ParseNumber<uint16_t>(val, "a UInt16"));
    case P::Int32: return make(ParseNumber<int32_t>(val, "an Int32"));
    case P::UInt32: return make(ParseNumber<uint32_t>(val, "a UInt32"));
    case P::Int64: return make(ParseNumber<int64_t>(val, "an Int64"));
    case P::UInt64: return make(ParseNumber<uint64_t>(val, "a UInt64"));
    case P::Single: return make(ParseNumber<float>(val, "a Single"));
    case P::Double: return make(ParseNumber<double>(val, "a Double"));
    // There is no C++ decimal here, so make receives a managed object, as it does for strings.
    case P::Decimal: {
      const Runtime::Arg args[] = {Runtime::Arg(val)};
      return make(ToolsLookup::CallSupport(domain, "ParseDecimal", args));
    }
    // Never throws: "true" in any letter case is true and everything else is false, including "1"
    // and " true" with a blank. The length test comes first and guards the four index reads.
    case P::Boolean: {
      bool value = val.size() == 4 && std::tolower(static_cast<unsigned char>(val[0])) == 't' &&
                   std::tolower(static_cast<unsigned char>(val[1])) == 'r' &&
                   std::tolower(static_cast<unsigned char>(val[2])) == 'u' &&
                   std::tolower(static_cast<unsigned char>(val[3])) == 'e';
      return make(value);
    }
    // Taken as it stands, without the trimming that numbers get.
    case P::String: return make(domain.NewString(val));
    case P::None: break;
  }
  return none();
}

// Tells engine classes from game classes by the image that defines them, not by their names.
bool IsEngineFacade(const Runtime::Class& type) { return type.Owner().Cache().IsFacadeImage(type.Image()); }

}  // namespace

// Gives a null reference when the type is not one of the listed primitives, and throws a format or
// overflow exception for a bad number.
Runtime::ObjectRef Tools::GetPrimitiveFromString(const Runtime::Class& fieldType, std::string_view val) {
  const Runtime::Domain& domain = fieldType.Owner();
  auto box = [&domain]<typename T>(T value) -> Runtime::ObjectRef {
    // Decimals and strings arrive as managed objects already and must not be boxed again.
    if constexpr (std::is_same_v<T, Runtime::ObjectRef>) {
      return value;
    } else {
      // Box is given no domain, so the scope has to be open around it for the object to be made in
      // the field type's domain.
      Runtime::DomainScope scope(domain);
      return Runtime::Marshal::Box(value);
    }
  };
  return ParsePrimitive(domain, PrimitiveOf(fieldType.FullName()), val, box, [] { return Runtime::ObjectRef(); });
}

Runtime::Arg Tools::GetPrimitiveArgFromString(const Runtime::Class& fieldType, std::string_view val) {
  return GetPrimitiveArgFromString(PrimitiveOf(fieldType.FullName()), fieldType.Owner(), val);
}

// Compares full names exactly. An enum gives None, since its own name is looked at and not its
// underlying type.
Tools::Primitive Tools::PrimitiveOf(std::string_view typeFullName) {
  static constexpr std::pair<std::string_view, Primitive> kNames[] = {
      {"System.SByte", Primitive::SByte},     {"System.Byte", Primitive::Byte},
      {"System.Int16", Primitive::Int16},     {"System.UInt16", Primitive::UInt16},
      {"System.Int32", Primitive::Int32},     {"System.UInt32", Primitive::UInt32},
      {"System.Int64", Primitive::Int64},     {"System.UInt64", Primitive::UInt64},
      {"System.Single", Primitive::Single},   {"System.Double", Primitive::Double},
      {"System.Decimal", Primitive::Decimal}, {"System.Boolean", Primitive::Boolean},
      {"System.String", Primitive::String}};
  for (const auto& [name, kind] : kNames)
    if (name == typeFullName) return kind;
  return Primitive::None;
}

// Takes the kind already resolved, so a caller converting many texts can match the type name once.
// For None the argument is null.
Runtime::Arg Tools::GetPrimitiveArgFromString(Primitive kind, const Runtime::Domain& domain, std::string_view val) {
  return ParsePrimitive(
      domain, kind, val, [](auto value) { return Runtime::Arg(value); }, [] { return Runtime::Arg(nullptr); });
}

// Tries the passed component first, then the scene object or its transform, then the other
// components of the same scene object. At most one of managed and native is set, and both stay
// empty when nothing fits.
Tools::SceneValue Tools::GetInstanceFromSceneObject(const Runtime::Class& fieldType, Engine::Object* object) {
  SceneValue value;
  Engine::SceneObject* sceneObject = GetSceneObject(object);
  if (sceneObject == nullptr) return value;
  const std::string& name = fieldType.FullName();
  // The component itself when it already has the wanted type.
  if (auto* component = dynamic_cast<Engine::Component*>(object);
      component != nullptr && !component->IsBeingDestroyed()) {
    const auto* adaptor = dynamic_cast<const IHotAdaptor*>(component);
    // Only instances from the field type's own domain can be assigned to it; an adaptor whose
    // instance does not fit falls through to the search below.
    if (adaptor != nullptr && adaptor->HotDomain() == &fieldType.Owner()) {
      Runtime::ObjectRef instance = adaptor->HotInstance();
      if (instance && fieldType.IsAssignableFrom(fieldType.Owner().ClassOf(instance))) {
        value.managed = Runtime::GcHandle::Strong(instance);
        return value;
      }
    } else if (IsEngineFacade(fieldType) && component->TypeName() == fieldType.Name()) {
      value.native = component;
      return value;
    }
  }
  if (name == "Engine.SceneObject") {
    value.native = sceneObject;
    return value;
  }
  if (name == "Engine.Transform") {
    value.native = &sceneObject->GetTransform();  // an interface transform replaces the plain one
    return value;
  }
  if (!IsEngineFacade(fieldType)) {
    // A game class: the first hosted instance that really is one.
    for (size_t i = 0; i < sceneObject->ComponentCount(); ++i) {
      const Engine::Component& component = sceneObject->ComponentAt(i);
      const auto* adaptor = component.IsBeingDestroyed() ? nullptr : dynamic_cast<const IHotAdaptor*>(&component);
      // Skips plain engine components, those being destroyed and adaptors from other domains
      // before touching an instance.
      if (adaptor == nullptr || adaptor->HotDomain() != &fieldType.Owner()) continue;
      Runtime::ObjectRef instance = adaptor->HotInstance();
      if (instance && fieldType.IsAssignableFrom(fieldType.Owner().ClassOf(instance))) {
        // Component order decides between several candidates, and the handle keeps the chosen
        // instance alive for the caller.
        value.managed = Runtime::GcHandle::Strong(instance);
        return value;
      }
    }
    return value;
  }
  // An engine component type: the scene object's component registered under the class's name.
  if (Engine::ComponentRegistry::Get().Find(fieldType.Name()) != nullptr)
    value.native = sceneObject->GetComponent(fieldType.Name());
  return value;
}

// An object that already fits the field is used as it is; a null one gives an empty result.
Tools::SceneValue Tools::GetInstanceFromSceneObject(const Runtime::Class& fieldType, Runtime::ObjectRef object) {
  SceneValue value;
  if (!object) return value;
  if (fieldType.IsAssignableFrom(fieldType.Owner().ClassOf(object))) {
    value.managed = Runtime::GcHandle::Strong(object);
    return value;
  }
  // Otherwise the search restarts from the engine object behind the wrapper, so a transform's
  // wrapper can fill a field of a game class hosted on the same scene object.
  return GetInstanceFromSceneObject(fieldType, Runtime::EngineObjectOf(object));
}

namespace {

// The assembly-qualified name of a member's declared type, through the facade helper `support`; empty when
// there is no such member.
std::string MemberTypeName(const Runtime::Class& owner, const std::string& member, std::string_view support) {
  const std::string ownerName = ToolsLookup::QualifiedName(owner);  // Args refer to their texts
  const Runtime::Arg args[] = {Runtime::Arg(ownerName), Runtime::Arg(member)};
  return ToolsLookup::CallSupport(owner.Owner(), support, args).Utf8();
}

// Hands `add` the items in order: the texts converted to the element type, or per scene object what the
// element type finds on it.
template <class Add>
void AddItems(const Runtime::Class& element, bool primitive, const std::vector<std::string>* pLst,
              const std::vector<Engine::Object*>* lst, Add add) {
  if (pLst != nullptr && primitive) {
    for (const std::string& text : *pLst) add(Tools::GetPrimitiveFromString(element, text));
  } else if (lst != nullptr) {
    for (Engine::Object* object : *lst) {
      Tools::SceneValue value = Tools::GetInstanceFromSceneObject(element, object);
      // An object on which nothing is found still adds a null item, so later items keep their
      // positions: with no match on the second of three, the third stays third.
      add(value.managed ? value.managed.Target() : ToolsLookup::WrapEngineObject(value.native));
    }
  }
}

}  // namespace

// Arrays and lists are made natively from the field's declared type; only the shapes reflection answers
// differently for (other array shapes, fields of generic classes) take the reflective road by name.
bool Tools::MakeHotArray(const Runtime::Field& field, bool primitive, Runtime::GcHandle& result,
                         const std::vector<std::string>* pLst, const std::vector<Engine::Object*>* lst) {
  using Kind = Runtime::CollectionType::Kind;
  const Runtime::Domain& domain = field.Owner().Owner();
  const Runtime::CollectionType collection = Runtime::CollectionType::OfField(field);
  // This shape is rebuilt from the type name that reflection reports for the field.
  if (collection.GetKind() == Kind::Other)
    return MakeHotArrayOfType(domain, MemberTypeName(field.Owner(), field.Name(), "FieldTypeName"), primitive, result,
                              pLst, lst);
  if (collection.GetKind() == Kind::None || collection.ElementFullName().empty()) return false;
  Runtime::Class* element = ToolsLookup::FindType(domain, collection.ElementFullName());
  if (element == nullptr) return false;
  // Must choose its source exactly as AddItems does, because the collection is sized before it is
  // filled: three texts with primitive set give 3, and the same texts without it give the size of
  // lst.
  const std::size_t count = pLst != nullptr && primitive ? pLst->size() : lst != nullptr ? lst->size() : 0;
  // The handle keeps the new collection alive while the items are converted, which can itself
  // create managed objects.
  Runtime::GcHandle made = Runtime::GcHandle::Strong(collection.New(domain, count));
  std::size_t index = 0;
  AddItems(*element, primitive, pLst, lst,
           [&](Runtime::ObjectRef item) { collection.Put(domain, made.Target(), index++, item); });
  // Assigned only once all items are in, so a text that fails to parse throws without disturbing
  // the caller's old value.
  result = std::move(made);
  return true;
}

// Properties have no native path and always go by type name.
bool Tools::MakeHotArray(const Runtime::Property& property, bool primitive, Runtime::GcHandle& result,
                         const std::vector<std::string>* pLst, const std::vector<Engine::Object*>* lst) {
  return MakeHotArrayOfType(property.Owner().Owner(),
                            MemberTypeName(property.Owner(), property.Name(), "PropertyTypeName"), primitive, result,
                            pLst, lst);
}

// Fills a managed list through the support helpers whatever the target shape, and turns it into an
// array at the end if needed. Each helper gets type names as text, so those strings must outlive
// the Args that refer to them.
bool Tools::MakeHotArrayOfType(const Runtime::Domain& domain, const std::string& fieldType, bool primitive,
                               Runtime::GcHandle& result, const std::vector<std::string>* pLst,
                               const std::vector<Engine::Object*>* lst) {
  if (fieldType.empty()) return false;
  const Runtime::Arg typeArg[] = {Runtime::Arg(fieldType)};
  std::string elementName = ToolsLookup::CallSupport(domain, "ElementTypeName", typeArg).Utf8();
  // An empty element name means the type is not a collection this can build.
  if (elementName.empty()) return false;
  // Gives null for element types that are closed generics or arrays, so a list of lists ends in
  // false here.
  Runtime::Class* element = ToolsLookup::FromQualifiedName(domain, elementName);
  if (element == nullptr) return false;
  bool isArray = ToolsLookup::CallSupport(domain, "IsArray", typeArg).Unbox<bool>();

  const Runtime::Arg elementArg[] = {Runtime::Arg(elementName)};
  Runtime::ObjectRef list = ToolsLookup::CallSupport(domain, "NewList", elementArg);
  // Each call fills one slot even when the item is refused, so positions match the input; a null
  // item refused by a list of Int32 becomes 0.
  auto add = [&](Runtime::ObjectRef item) {
    const Runtime::Arg args[] = {Runtime::Arg(list), Runtime::Arg(item)};
    if (ToolsLookup::CallSupport(domain, "AddItem", args).Unbox<bool>()) return;
    // Not assignable: the slot keeps the element type's default (none for reference types).
    const Runtime::Arg fallback[] = {Runtime::Arg(list),
                                     Runtime::Arg(ToolsLookup::CallSupport(domain, "DefaultOf", elementArg))};
    ToolsLookup::CallSupport(domain, "AddItem", fallback);
  };
  AddItems(*element, primitive, pLst, lst, add);
  if (isArray) {
    const Runtime::Arg listArg[] = {Runtime::Arg(list)};
    result = Runtime::GcHandle::Strong(ToolsLookup::CallSupport(domain, "ToArray", listArg));
  } else {
    result = Runtime::GcHandle::Strong(list);
  }
  return true;
}

// The destination's domain does the conversion, and the name is held in a local because the Arg
// only refers to it.
Runtime::ObjectRef Tools::ConvertSimpleType(Runtime::ObjectRef value, const Runtime::Class& destinationType) {
  const std::string destination = ToolsLookup::QualifiedName(destinationType);
  const Runtime::Arg args[] = {Runtime::Arg(value), Runtime::Arg(destination)};
  return ToolsLookup::CallSupport(destinationType.Owner(), "ConvertSimpleType", args);
}

// False means only that the runtime refused the value's type; other failures reach the caller.
bool Tools::TrySetField(Runtime::ObjectRef instance, const Runtime::Field& field, const Runtime::Arg& value) {
  try {
    field.Set(instance, value);
    return true;
  } catch (const Engine::Exception& e) {
    // The name is compared exactly, so a derived type such as System.ArgumentNullException is
    // rethrown.
    if (e.Type() == "System.ArgumentException") return false;  // refused before anything was stored
    throw;
  }
}

}  // namespace Kavra::Core
