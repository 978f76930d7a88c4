/*
 * Loads the fixture assembly into a new domain on construction and lets a test reach its classes
 * by short name. Call, Text and StaticText go through Type, which adds the namespace and throws
 * when the class is not found. The object owns the domain, so references from Type are for use
 * during its lifetime.
 */
#pragma once
// The facade tests' game: the fixture "HotUpdateScripts" (tests/facade/game/) loaded into a domain of its
// own, its static reports called by class and method name.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "bridge/boot_support.h"
#include "runtime/arg.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace KavraTest {

class FacadeGame {
 public:
  explicit FacadeGame(const std::string& name) : domain_(Runtime::Domain::Create(name)) {
    domain_->LoadAssembly(std::as_bytes(std::span(FixtureDll())));
  }

  Runtime::Domain& Domain() const { return *domain_; }

  Runtime::Class& Type(const std::string& name) const {
    Runtime::Class* type = domain_->FindClass("HotUpdateScripts.Facade." + name);
    if (type == nullptr) throw std::runtime_error("the fixture has no " + name);
    return *type;
  }

  Runtime::ObjectRef Call(const std::string& type, const std::string& method,
                          std::initializer_list<Runtime::Arg> args = {}) const {
    // Methods are matched by name and number of arguments, so {text, key} looks for one with two
    // parameters.
    Runtime::Method* m = Type(type).FindMethod(method, static_cast<int>(args.size()));
    if (m == nullptr) throw std::runtime_error("the fixture has no " + type + "." + method);
    // The null instance means that only static methods can be called this way.
    return m->Invoke(nullptr, args);
  }
  std::string Text(const std::string& type, const std::string& method,
                   std::initializer_list<Runtime::Arg> args = {}) const {
    return Call(type, method, args).Utf8();
  }
  std::string StaticText(const std::string& type, const std::string& field) const {
    return Type(type).FindField(field)->Get(nullptr).Utf8();
  }

 private:
  std::unique_ptr<Runtime::Domain> domain_;
};

}  // namespace KavraTest
