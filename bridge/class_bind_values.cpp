#include "bridge/class_bind_values.h"

#include <exception>
#include <vector>

#include "bridge/class_bind_engine_objects.h"
#include "bridge/class_bind_members.h"
#include "bridge/class_field.h"
#include "content/asset_mgr.h"
#include "core/log.h"
#include "core/tools.h"
#include "engine/bundle_asset.h"
#include "engine/exception.h"
#include "engine/scene_object.h"
#include "runtime/arg.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Kavra::Core::ClassBindValues {

namespace {

AssetLoader& Loader() {
  static AssetLoader loader;
  return loader;
}

Engine::Object* LoadAsset(std::string_view path) {
  if (const AssetLoader& loader = Loader()) return loader(path);
  return AssetMgr::Load(path);
}

const Runtime::Class& Require(const Runtime::Class* type, const ClassBindMembers::Member& member) {
  if (type == nullptr)
    throw Engine::Exception::Argument("a value of this kind cannot be converted to " + member.typeName);
  return *type;
}

const Runtime::Class& Core(const Runtime::Domain& domain, std::string_view name) {
  const Runtime::Class* type = domain.CoreClass(name);
  if (type == nullptr) throw Engine::Exception::InvalidOperation("the core library has no " + std::string(name));
  return *type;
}

// Reflective stores take primitives by value, not boxed: a boxed primitive becomes its value again.
Runtime::Arg Unboxed(Runtime::ObjectRef value) {
  if (!value) return Runtime::Arg(nullptr);
  const std::string name = value.ClassName();
  if (!name.starts_with("System.")) return Runtime::Arg(value);
  if (name == "System.Int32") return Runtime::Arg(value.Unbox<int32_t>());
  if (name == "System.Single") return Runtime::Arg(value.Unbox<float>());
  if (name == "System.Double") return Runtime::Arg(value.Unbox<double>());
  if (name == "System.Boolean") return Runtime::Arg(value.Unbox<bool>());
  if (name == "System.Int64") return Runtime::Arg(value.Unbox<int64_t>());
  if (name == "System.UInt32") return Runtime::Arg(value.Unbox<uint32_t>());
  if (name == "System.UInt64") return Runtime::Arg(value.Unbox<uint64_t>());
  if (name == "System.Int16") return Runtime::Arg(value.Unbox<int16_t>());
  if (name == "System.UInt16") return Runtime::Arg(value.Unbox<uint16_t>());
  if (name == "System.SByte") return Runtime::Arg(value.Unbox<int8_t>());
  if (name == "System.Byte") return Runtime::Arg(value.Unbox<uint8_t>());
  return Runtime::Arg(value);
}

}  // namespace

void SetAssetLoader(AssetLoader loader) { Loader() = std::move(loader); }

bool Write(const Target& target, ClassField& field) {
  if (field.fieldType == FieldType::NotSupported) return false;
  const std::string head = target.prefix + target.className + "." + field.fieldName + "赋值出错：";
  auto skip = [&head](std::string_view why) { Log::PrintError(head + std::string(why) + "，已跳过"); };
  if (!IsKnown(field.fieldType)) {
    skip("未知的字段类型" + std::to_string(static_cast<int32_t>(field.fieldType)));
    return false;
  }
  const ClassBindMembers::Member member = ClassBindMembers::Find(target.type, field.fieldName);
  if (!member) {
    Log::PrintError(head + field.fieldName + "不存在");
    return false;
  }
  const Runtime::Domain& domain = target.type.Owner();
  // Only some kinds need the member's class; looking it up by name is the costly part of a value.
  auto memberType = [&]() -> const Runtime::Class* { return ClassBindMembers::ClassNamed(domain, member.typeName); };

  // A failed assignment is logged and skipped; the value still counts as converted.
  auto assign = [&](const Runtime::Arg& value) {
    try {
      if (member.field != nullptr) {
        member.field->Set(member.field->IsStatic() ? Runtime::ObjectRef() : target.instance, value);
      } else {
        const Runtime::Method* setter = member.property->Setter();
        member.property->Set(setter != nullptr && setter->IsStatic() ? Runtime::ObjectRef() : target.instance, value);
      }
    } catch (const std::exception& e) {
      skip(e.what());
    }
    return true;
  };
  auto face = [&domain](Engine::Object* object) { return ClassBindEngineObjects::Wrap(domain, object); };

  try {
    switch (field.fieldType) {
      case FieldType::SceneObject:
      case FieldType::EngineComponent:
      case FieldType::EngineObjectTypeList:
        if (std::optional<std::string> missing = field.ResolveReferences(target.owner)) {
          skip("场景中找不到" + *missing);
          return false;
        }
        break;
      default: break;
    }
    switch (field.fieldType) {
      case FieldType::Number:
        return assign(Unboxed(Tools::GetPrimitiveFromString(Require(memberType(), member), field.value)));
      case FieldType::String: return assign(Tools::GetPrimitiveFromString(Core(domain, "System.String"), field.value));
      case FieldType::Bool:
        return assign(Unboxed(Tools::GetPrimitiveFromString(Core(domain, "System.Boolean"), field.value)));
      case FieldType::SceneObject: return assign(face(Tools::GetSceneObject(field.sceneObject.Get())));
      case FieldType::EngineComponent: {
        Engine::Object* object = field.sceneObject.Get();
        auto* sceneObject = dynamic_cast<Engine::SceneObject*>(object);
        if (sceneObject == nullptr) return assign(face(object));
        Tools::SceneValue value = Tools::GetInstanceFromSceneObject(Require(memberType(), member), sceneObject);
        if (value.managed) return assign(Runtime::Arg(value.managed));
        return assign(face(value.native));
      }
      case FieldType::HotUpdateResource: {
        Engine::Object* asset = LoadAsset(field.path ? *field.path : field.value);
        auto* text = dynamic_cast<Engine::TextFile*>(asset);
        if (text != nullptr && member.typeName == "System.String") return assign(domain.NewString(text->Text()));
        return assign(face(asset));
      }
      case FieldType::PrimitiveTypeList:
      case FieldType::EngineObjectTypeList: {
        const bool primitive = field.fieldType == FieldType::PrimitiveTypeList;
        std::vector<Engine::Object*> objects;
        if (!primitive)
          for (const auto& item : field.engineObjectTypeList) objects.push_back(item.Get());
        Runtime::GcHandle list;
        const std::vector<std::string>* texts = primitive ? &field.primitiveTypeList : nullptr;
        const std::vector<Engine::Object*>* items = primitive ? nullptr : &objects;
        const bool built = member.field ? Tools::MakeHotArray(*member.field, primitive, list, texts, items)
                                        : Tools::MakeHotArray(*member.property, primitive, list, texts, items);
        if (!built) {
          Log::PrintError(head + field.fieldName + "不是List或Array，已跳过");
          return false;
        }
        return assign(Runtime::Arg(list));
      }
      case FieldType::Color: return assign(Runtime::Arg(field.color));
      case FieldType::Vector2: return assign(Runtime::Arg(field.v2));
      case FieldType::Vector3: return assign(Runtime::Arg(field.v3));
      case FieldType::Vector4: return assign(Runtime::Arg(field.v4));
      case FieldType::Quaternion: return assign(Runtime::Arg(field.q));
      case FieldType::Matrix4x4: return assign(Runtime::Arg(field.m4));
      case FieldType::Rect: return assign(Runtime::Arg(field.r));
      case FieldType::LayerMask: return assign(Runtime::Arg(field.lm));
      case FieldType::Enum: {
        const Runtime::Class* found = memberType();
        const Runtime::Class& type = Require(found != nullptr && found->IsEnum() ? found : nullptr, member);
        const int64_t number =
            field.enumByName ? Tools::GetEnumValueAsNumber(&type, field.enumVal) : field.enumActualVal;
        return assign(Tools::GetEnumObjectFromNumber(type, number));
      }
      case FieldType::NotSupported: return false;
    }
  } catch (const std::exception& e) {
    skip(e.what());
  }
  return false;
}

}  // namespace Kavra::Core::ClassBindValues
