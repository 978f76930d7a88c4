// libFuzzer target: any bytes go through the assembly image check; an image it passes is loaded into a
// fresh domain of the runtime and every type, with its fields, methods and base type, is looked at. Only
// the load's own error may come out; the runtime stopping the process (an assertion), a crash or a
// sanitizer report is a finding. Seed it with real assemblies (CI uses the test fixture and the facades).

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/exception.h"
#include "engine/log.h"
#include "runtime/assembly.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/host.h"
#include "runtime/image_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Debug::SetOutput([](Engine::LogType, const std::string&) {});
  Runtime::HostOptions options;
  options.facadeDirectory = KAVRA_MANAGED_DIR;
  Runtime::Host::Start(options);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::byte> image(reinterpret_cast<const std::byte*>(data), size);
  if (!Runtime::CheckAssemblyImage(image).empty()) return 0;
  auto domain = Runtime::Domain::Create("fuzz");
  try {
    Runtime::Assembly& assembly = domain->LoadAssembly(image);
    for (Runtime::Class* type : assembly.Types()) {
      (void)type->Fields();
      (void)type->Methods();
      (void)type->Parent();
    }
  } catch (const Engine::Exception&) {
  }
  return 0;
}
