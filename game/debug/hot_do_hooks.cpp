// The battle-output debug hooks: the hot-object road into the game's domain. Nothing here is caught; the
// debug page that calls them shows the error.

#include <string>
#include <string_view>

#include "bridge/init_kavra.h"
#include "engine/exception.h"
#include "game/debug/battle_out_put.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace APIs {

namespace {

// HotDoSaveBattleRecord hands this name to Find, which looks it up exactly as written, so it must
// stay equal to the class's full name in the game's domain.
constexpr std::string_view RecordBattleClass = "HotUpdateScripts.Scripts.NewFight.Record.RecordBattle";

struct Singleton {
  Runtime::Domain* domain;
  Runtime::ObjectRef object;
  const Runtime::Class* type;  // the object's actual type
};

// The switch is tested before the domain is fetched, so with the hooks off each public hook in
// this file throws here and no game code runs.
Runtime::Domain& GameDomain() {
  if (!BattleOutPut::DebugHooksEnabled)
    throw Engine::Exception::InvalidOperation("The debug hooks are off (the application's \"debug\" setting).");
  Runtime::Domain* domain = Kavra::Core::InitKavra::Appdomain();
  if (domain == nullptr) throw Engine::Exception::NullReference("No game domain is loaded.");
  return *domain;
}

// The class's static "Instance" in the game's domain, which the caller holds current while it uses the object.
Singleton Find(Runtime::Domain* domain, std::string_view className) {
  // A missing class, a missing Instance getter and a null Instance each throw their own error, so
  // the debug page tells which step failed.
  const Runtime::Class* type = domain->FindClass(std::string(className));
  if (type == nullptr)
    throw Engine::Exception("System.Collections.Generic.KeyNotFoundException",
                            "The given key '" + std::string(className) + "' was not present in the dictionary.");
  const Runtime::Property* instance = type->FindProperty("Instance");
  if (instance == nullptr || instance->Getter() == nullptr)
    throw Engine::Exception::NullReference(std::string(className) + " has no static Instance.");
  Runtime::ObjectRef object = instance->Get(nullptr);
  if (object.IsNull()) throw Engine::Exception::NullReference(std::string(className) + ".Instance is null.");
  // Instance may hold an object of a class derived from className. Callers search this actual
  // type, so they also reach members that only the derived class has.
  return {domain, object, &domain->ClassOf(object)};
}

void Call(std::string_view className, std::string_view funName, std::initializer_list<Runtime::Arg> args) {
  Runtime::Domain& domain = GameDomain();
  // The scope comes before Find and lives until the method returns, so both the Instance getter
  // and the invoked method run with the game's domain current.
  Runtime::DomainScope scope(domain);
  Singleton s = Find(&domain, className);
  const Runtime::Method* method = s.type->FindMethod(funName, -1);
  if (method == nullptr)
    throw Engine::Exception::NullReference(std::string(s.type->FullName()) + " has no method " + std::string(funName) +
                                           ".");
  method->Invoke(s.object, args);
}

bool IsAccessor(std::string_view name) {
  return name.find("get_") != std::string_view::npos || name.find("set_") != std::string_view::npos;
}

}  // namespace

void BattleOutPut::TestHotDoFun(std::string_view className, std::string_view funName) { Call(className, funName, {}); }

void BattleOutPut::TestHotDoFunWithParam(std::string_view className, std::string_view funName) {
  // The arguments are two fixed strings, so this hook suits methods that take two strings.
  Call(className, funName, {"7788", "zifuchuan"});
}

std::string BattleOutPut::TestHotDoFun_GetFun(std::string_view className) {
  Runtime::Domain& domain = GameDomain();
  Runtime::DomainScope scope(domain);
  Singleton s = Find(&domain, className);
  std::string list;
  int kept = 0;
  for (const Runtime::Method* method : s.type->Methods()) {
    if (!method->IsPublic() || method->IsConstructor() || IsAccessor(method->Name())) continue;
    list += method->Name();
    // The counter rises only for names that pass the filter, so a row break follows each sixth
    // listed name: names 1 to 5 end in two spaces, name 6 in two spaces and a blank line.
    list += ++kept % 6 == 0 ? "  \n\n" : "  ";
  }
  return list;
}

std::string BattleOutPut::TestHotDoField(std::string_view className, std::string_view fieldName) {
  Runtime::Domain& domain = GameDomain();
  Runtime::DomainScope scope(domain);
  Singleton s = Find(&domain, className);
  const Runtime::Field* field = s.type->FindField(fieldName);
  if (field == nullptr || !field->IsPublic())
    throw Engine::Exception::NullReference(std::string(s.type->FullName()) + " has no public field " +
                                           std::string(fieldName) + ".");
  // A static field is read with an empty reference, an instance field from the singleton found
  // above.
  Runtime::ObjectRef value = field->Get(field->IsStatic() ? Runtime::ObjectRef() : s.object);
  // Null is refused here because the next line calls ToString on the value.
  if (value.IsNull()) throw Engine::Exception::NullReference("The field " + std::string(fieldName) + " is null.");
  return value.ToString();
}

void BattleOutPut::HotDoSaveBattleRecord() { TestHotDoFun(RecordBattleClass, "HotDoSaveRecord"); }

}  // namespace APIs
