/*
 * Converts one stored field into a runtime argument and assigns it to a member of the managed
 * instance. Write rejects unusable kinds, finds the member through the run's cache, resolves scene
 * references, then converts by kind and hands the result to its assign step. Conversion and
 * assignment have separate catch blocks, because the return value speaks of the conversion alone.
 * The asset loader is the one piece of state shared between calls.
 */
#include "bridge/class_bind_values.h"

#include <exception>
#include <vector>

#include "bridge/class_bind.h"
#include "bridge/class_bind_cache.h"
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

// A function-local static is created on first use, so SetAssetLoader also works from another
// file's static initialisation.
AssetLoader& Loader() {
  static AssetLoader loader;
  return loader;
}

Engine::Object* LoadAsset(std::string_view path) {
  // An empty std::function tests false, so setting an empty loader brings the default back.
  if (const AssetLoader& loader = Loader()) return loader(path);
  return AssetMgr::Load(path);
}

// Turns a missing class into an exception that names the member's type; the outer catch in Write
// logs it and skips the value.
const Runtime::Class& Require(const Runtime::Class* type, const ClassBindMembers::Member& member) {
  if (type == nullptr)
    throw Engine::Exception::Argument("a value of this kind cannot be converted to " + member.typeName);
  return *type;
}

}  // namespace

void SetAssetLoader(AssetLoader loader) { Loader() = std::move(loader); }

bool Write(const Target& target, ClassField& field, size_t position) {
  // This kind is passed over without a message, unlike an unknown number, which is logged below.
  if (field.fieldType == FieldType::NotSupported) return false;
  // The texts are built only for a failure.
  auto head = [&] {
    return target.bind.ErrorPrefix() + target.entry.GetClassTypeName() + "." + field.fieldName + "赋值出错：";
  };
  auto skip = [&head](std::string_view why) { Log::PrintError(head() + std::string(why) + "，已跳过"); };
  if (!IsKnown(field.fieldType)) {
    skip("未知的字段类型" + std::to_string(static_cast<int32_t>(field.fieldType)));
    return false;
  }
  ClassBindCache::Member& cached = target.cache.MemberOf(target.type, field.fieldName, position);
  const ClassBindMembers::Member& member = cached.member;
  if (!member) {
    Log::PrintError(head() + field.fieldName + "不存在");
    return false;
  }
  const Runtime::Domain& domain = target.type.Owner();
  // Only some kinds need the member's class; it is looked up once per class and member.
  auto memberType = [&]() -> const Runtime::Class* { return ClassBindCache::TypeOf(domain, cached); };

  // A failed assignment is logged and skipped; the value still counts as converted.
  auto assign = [&](const Runtime::Arg& value) {
    try {
      // A static member takes a null instance. The property branch makes the same choice from its
      // setter, testing first that there is one.
      if (member.field != nullptr) {
        // The member was found on the instance's own class.
        member.field->SetOnInstanceOfOwner(member.field->IsStatic() ? Runtime::ObjectRef() : target.instance, value);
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
    // References are resolved before any conversion because the cases below read the objects this
    // step fills in. One missing item of an object list skips the whole list, so a partly filled
    // list is never assigned.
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
        // Called only for its check: a member whose class is not found throws here, before
        // cached.primitive is used. String and Bool name their primitive themselves and need no
        // class.
        Require(memberType(), member);
        return assign(Tools::GetPrimitiveArgFromString(cached.primitive, domain, field.value));
      case FieldType::String:
        return assign(Tools::GetPrimitiveArgFromString(Tools::Primitive::String, domain, field.value));
      case FieldType::Bool:
        return assign(Tools::GetPrimitiveArgFromString(Tools::Primitive::Boolean, domain, field.value));
      case FieldType::SceneObject: return assign(face(Tools::GetSceneObject(field.sceneObject.Get())));
      case FieldType::EngineComponent: {
        Engine::Object* object = field.sceneObject.Get();
        auto* sceneObject = dynamic_cast<Engine::SceneObject*>(object);
        // The cast gives null for a component and for an empty reference; both are wrapped as they
        // are. Only a scene object is searched for what the member's class takes, and there a
        // managed result is preferred to a native one.
        if (sceneObject == nullptr) return assign(face(object));
        Tools::SceneValue value = Tools::GetInstanceFromSceneObject(Require(memberType(), member), sceneObject);
        if (value.managed) return assign(Runtime::Arg(value.managed));
        return assign(face(value.native));
      }
      case FieldType::HotUpdateResource: {
        // A path that is set wins even if its text is empty; `value` is used only when there is
        // none.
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
        // The handle stays in scope until assign has returned, which keeps the new list reachable
        // for the collector. Exactly one of `texts` and `items` is non-null, matching `primitive`,
        // and `objects` must outlive the call that reads it.
        Runtime::GcHandle list;
        const std::vector<std::string>* texts = primitive ? &field.primitiveTypeList : nullptr;
        const std::vector<Engine::Object*>* items = primitive ? nullptr : &objects;
        const bool built = member.field ? Tools::MakeHotArray(*member.field, primitive, list, texts, items)
                                        : Tools::MakeHotArray(*member.property, primitive, list, texts, items);
        if (!built) {
          Log::PrintError(head() + field.fieldName + "不是List或Array，已跳过");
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
        // A class that is no enum is passed on as null, so Require refuses it just like a class
        // that was not found. With only "Second" stored, the number comes from a lookup in this
        // class; with enumActualVal 1 stored, 1 is used directly.
        const Runtime::Class& type = Require(found != nullptr && found->IsEnum() ? found : nullptr, member);
        const int64_t number =
            field.enumByName ? Tools::GetEnumValueAsNumber(&type, field.enumVal) : field.enumActualVal;
        return assign(Tools::GetEnumObjectFromNumber(type, number));
      }
      case FieldType::NotSupported: return false;
    }
  } catch (const std::exception& e) {
    // Only failed conversions arrive here, since assign catches its own; they fall through to the
    // false below.
    skip(e.what());
  }
  return false;
}

}  // namespace Kavra::Core::ClassBindValues
