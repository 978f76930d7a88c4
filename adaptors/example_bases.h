#pragma once
// The example bases game code derives from through the example adaptors; they carry no game logic.
//
//   ExampleAPI         ExampleMethod() prints "ExampleAPI::ExampleMethod"; the adaptor's override may take it
//   GenericExample<T>  LogTest() prints the full name of T (ExampleTypeName<T>)
//   TestAdapter        writes "TestAdapter 调用 awake" to the engine's log when it wakes; start and per-frame
//                      calls do nothing

#include <string>
#include <string_view>

#include "core/log.h"
#include "engine/component.h"

namespace Kavra::Adaptors {

class ExampleAPI : public Engine::Component {
 public:
  ExampleAPI() = default;
  virtual void ExampleMethod() { Core::Log::Print("ExampleAPI::ExampleMethod"); }

 protected:
  ExampleAPI(const ExampleAPI&) = default;
};

// The full name of T as managed code would write it.
template <class T>
struct ExampleTypeName;

template <class T>
class GenericExample : public Engine::Component {
 public:
  GenericExample() = default;
  void LogTest() const {
    Core::Log::Print("GenericExample::LogTest, and the type of T is " + std::string(ExampleTypeName<T>::value));
  }

 protected:
  GenericExample(const GenericExample&) = default;
};

class TestAdapter : public Engine::Component {
 public:
  TestAdapter() { SetPasses(Engine::FramePass::Update); }

 protected:
  TestAdapter(const TestAdapter&) = default;
  void OnWake() override;
};

}  // namespace Kavra::Adaptors
