#pragma once
// The game facade tests' shared ground: one runtime for the program with the framework's and the game
// support's internal calls, and a fresh domain per test with the fixture "HotUpdateScripts" whose static
// check methods return what they saw as text.

#include <initializer_list>
#include <memory>
#include <string>

#include "runtime/arg.h"
#include "runtime/class.h"
#include "runtime/domain.h"

namespace KavraGameTest {

class GameCode {
 public:
  explicit GameCode(const std::string& name = "game");
  // The text a static method of a fixture class returns ("Ns.Class", method name, arguments).
  std::string Text(const std::string& type, const std::string& method,
                   std::initializer_list<Runtime::Arg> args = {}) const;
  Runtime::ObjectRef Call(const std::string& type, const std::string& method,
                          std::initializer_list<Runtime::Arg> args = {}) const;
  Runtime::Domain& Domain() const { return *domain_; }
  void Unload() { domain_->Unload(); }

 private:
  std::unique_ptr<Runtime::Domain> domain_;
};

}  // namespace KavraGameTest
