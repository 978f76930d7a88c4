#pragma once
// ClassBindCache: what class binding looks up once per class instead of once per entry: the classes by the
// names entries give, each class's creation facts, and its members with their types and how a stored number
// is parsed for each. Only class metadata is kept, which does not change while its domain is loaded;
// registrations and scene state are still read per entry.
//
// One cache is current for a binding run (ClassBindMgr's passes); an operation called outside a run makes
// one of its own for itself (Scope). Names are resolved in one domain at a time, afresh when asked about
// another one (a run whose managed code replaced the game's domain); what is kept per class stays with the
// class (a domain's classes live as long as its runtime host object).
//
// @warning Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/class_bind_members.h"
#include "core/tools.h"

namespace Runtime {
class Class;
class Domain;
class Field;
class Method;
}  // namespace Runtime

namespace Kavra::Core {

class ClassData;

class ClassBindCache {
 public:
  // The current cache, made for the scope when there is none.
  class [[nodiscard]] Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ClassBindCache& Cache() { return *current_; }

   private:
    std::unique_ptr<ClassBindCache> own_;
    ClassBindCache* current_;
  };

  // What creating an instance of a class needs to know of it.
  struct Facts {
    bool isComponent = false;                      // derives from the script-component base
    const Runtime::Class* nativeBase = nullptr;    // of a component: the facade class it derives from
    bool isKBehaviour = false;                     // of a plain class
    const Runtime::Field* sceneObject = nullptr;   // of a KBehaviour: its `_sceneObject`
    const Runtime::Method* constructor = nullptr;  // its own parameterless constructor
  };

  struct Member {
    std::string name;
    ClassBindMembers::Member member;
    bool typeLooked = false;
    const Runtime::Class* type = nullptr;                 // ClassBindMembers::ClassNamed of the member's type
    Tools::Primitive primitive = Tools::Primitive::None;  // what a stored number is parsed as, with `type`
  };

  // The entry's class in `domain` (ClassData::GetClassTypeName); null when none.
  Runtime::Class* ClassOf(const Runtime::Domain& domain, const ClassData& entry);
  const Facts& FactsOf(const Runtime::Class& type);
  // The member `name` of `type` (ClassBindMembers::Find); `position` is where it stood among the members
  // looked up for that class before, a hint that makes entries of one shape cheap. An empty member when none.
  // The result stays valid for the cache's life.
  Member& MemberOf(const Runtime::Class& type, std::string_view name, size_t position);
  // The class of the member's type in `domain` (ClassBindMembers::ClassNamed), looked up on first use.
  static const Runtime::Class* TypeOf(const Runtime::Domain& domain, Member& member);

 private:
  // Forgets the names resolved in another domain than `domain`.
  void Use(const Runtime::Domain& domain);

  struct ClassInfo {
    bool factsKnown = false;
    Facts facts;
    std::deque<Member> members;  // stable: a member stays where it is while others are added
  };

  std::string key_;  // reused for names built for a look-up
  const Runtime::Domain* domain_ = nullptr;
  int32_t domainId_ = 0;
  std::unordered_map<std::string, Runtime::Class*> classes_;
  // The names the entry asked about last gave and their class: a scene's entries often name one class in a row.
  bool lastEntryKnown_ = false;
  std::string lastNamespace_, lastName_;
  Runtime::Class* lastClass_ = nullptr;
  std::unordered_map<const Runtime::Class*, ClassInfo> infos_;
  // The class asked about last and its entry: an entry's values ask about one class in a row.
  const Runtime::Class* lastType_ = nullptr;
  ClassInfo* lastInfo_ = nullptr;
};

}  // namespace Kavra::Core
