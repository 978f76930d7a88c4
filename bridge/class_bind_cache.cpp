/*
 * Remembers metadata look-ups at two levels: maps that keep results, and a last-asked shortcut in
 * front of them for repeated questions. The outermost Scope owns the cache and publishes it in
 * g_current; inner ones borrow it. ClassOf calls Use first so that names of two domains do not
 * mix, while infos_ is keyed by class and survives a change of domain.
 */
#include "bridge/class_bind_cache.h"

#include "bridge/adaptor_support.h"
#include "bridge/class_data.h"
#include "core/tools.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/host_cache.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Kavra::Core {

namespace {
ClassBindCache* g_current = nullptr;
}  // namespace

ClassBindCache::Scope::Scope() : current_(g_current) {
  if (current_ != nullptr) return;
  own_ = std::make_unique<ClassBindCache>();
  current_ = g_current = own_.get();
}

ClassBindCache::Scope::~Scope() {
  // Only the owning scope has own_ set; a nested one must leave the outer run's cache current.
  if (own_ != nullptr) g_current = nullptr;
}

void ClassBindCache::Use(const Runtime::Domain& domain) {
  // The id is compared as well because a new domain may be allocated at the address of a freed
  // one.
  if (domain_ == &domain && domainId_ == domain.Id()) return;
  classes_.clear();
  lastEntryKnown_ = false;
  domain_ = &domain;
  domainId_ = domain.Id();
}

Runtime::Class* ClassBindCache::ClassOf(const Runtime::Domain& domain, const ClassData& entry) {
  Use(domain);
  if (lastEntryKnown_ && entry.className == lastName_ && entry.classNamespace == lastNamespace_) return lastClass_;
  key_.clear();
  entry.AppendClassTypeName(key_);
  auto it = classes_.find(key_);
  // A null result is stored too, so a missing class is searched for once, not once per entry.
  if (it == classes_.end()) it = classes_.emplace(key_, domain.FindClass(key_)).first;
  lastNamespace_ = entry.classNamespace;
  lastName_ = entry.className;
  lastClass_ = it->second;
  lastEntryKnown_ = true;
  return lastClass_;
}

const ClassBindCache::Facts& ClassBindCache::FactsOf(const Runtime::Class& type) {
  ClassInfo& info = infos_[&type];
  if (info.factsKnown) return info.facts;
  Facts& facts = info.facts;
  const Runtime::HostCache& cache = type.Owner().Cache();
  facts.isComponent = cache.scriptComponent != nullptr && cache.scriptComponent->IsAssignableFrom(type);
  facts.constructor = type.FindOwnMethod(".ctor", 0);
  if (facts.isComponent) {
    facts.nativeBase = NativeBaseOf(type);
  } else {
    facts.isKBehaviour = Tools::IsKBehaviourType(type);
    if (facts.isKBehaviour) facts.sceneObject = type.FindField("_sceneObject");
  }
  // Set last: if gathering the facts throws, the next call gathers them again.
  info.factsKnown = true;
  return facts;
}

ClassBindCache::Member& ClassBindCache::MemberOf(const Runtime::Class& type, std::string_view name, size_t position) {
  if (lastType_ != &type) {
    lastInfo_ = &infos_[&type];  // elements of the map stay where they are
    lastType_ = &type;
  }
  std::deque<Member>& members = lastInfo_->members;
  // If one entry asked for "hp" then "speed", they stand at 0 and 1, and the next entry in that
  // order hits at once. Another order falls back to the scan below.
  if (position < members.size() && members[position].name == name) return members[position];
  for (Member& member : members)
    if (member.name == name) return member;
  members.push_back({std::string(name), ClassBindMembers::Find(type, name)});
  return members.back();
}

const Runtime::Class* ClassBindCache::TypeOf(const Runtime::Domain& domain, Member& member) {
  // A separate flag is needed because a null type is a valid remembered answer.
  if (!member.typeLooked) {
    member.type = ClassBindMembers::ClassNamed(domain, member.member.typeName);
    if (member.type != nullptr) member.primitive = Tools::PrimitiveOf(member.type->FullName());
    member.typeLooked = true;
  }
  return member.type;
}

}  // namespace Kavra::Core
