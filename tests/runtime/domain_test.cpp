// Domains: load from bytes, run the entry points, keep domains apart, unload without dangling handles.

#include <gtest/gtest.h>

#include <sstream>

#include "engine/log.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/gc_handle.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

// The length is passed explicitly because an image holds zero bytes, and a string built from the
// pointer alone would end at the first of them.
std::string AsString(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(Domain, LoadsTheAssemblyFromBytesAndRunsItsEntryPoints) {
  Engine::ScopedLogCapture capture;
  // The probe log is static and outlives a test. Emptying it first keeps records of earlier tests
  // out of the exact comparison below.
  ProbeLog::Take();
  auto domain = Domain::Create("start-up", JitFlags::JITImmediately);
  EXPECT_EQ(domain->CompileMode(), JitFlags::JITImmediately);
  Assembly& hot = domain->LoadAssembly(FixtureImage(), FixtureSymbols());
  EXPECT_EQ(hot.Name(), "HotUpdateScripts");
  EXPECT_FALSE(hot.IsFacade());
  EXPECT_TRUE(hot.HasSymbols());
  // One LoadAssembly call gives three entries, because a new domain already holds the two facades;
  // they come first and the loaded assembly is appended after them.
  ASSERT_EQ(domain->Assemblies().size(), 3u);
  EXPECT_EQ(domain->Assemblies()[0]->Name(), "Engine");
  EXPECT_EQ(domain->Assemblies()[1]->Name(), "Kavra.Framework");

  Class* program = domain->FindClass("HotUpdateScripts.Program");
  ASSERT_NE(program, nullptr);
  Method* setup = program->FindMethod("SetupGame", 0);
  Method* run = program->FindMethod("RunGame", 0);
  ASSERT_NE(setup, nullptr);
  ASSERT_NE(run, nullptr);
  setup->Invoke(nullptr);
  run->Invoke(nullptr);

  // The vectors are compared whole, so an extra record or a swapped order fails as well as a
  // missing one.
  EXPECT_EQ(ProbeLog::Take(), (std::vector<std::string>{"SetupGame", "RunGame"}));
  EXPECT_TRUE(capture->Contains("SetupGame ran"));     // through Engine.Debug into Engine::Debug
  EXPECT_TRUE(capture->Contains("[>>] RunGame ran"));  // through Kavra.Core.Log into Kavra::Core::Log
}

TEST(Domain, LoadsFromStreamsAndReadFunctions) {
  auto domain = Domain::Create("streams");
  std::istringstream image(AsString(FixtureImage())), symbols(AsString(FixtureSymbols()));
  // The symbol stream is passed by pointer and is optional; the reader case below leaves symbols
  // out and gets an assembly without them.
  EXPECT_TRUE(domain->LoadAssembly(image, &symbols).HasSymbols());

  auto other = Domain::Create("reader");
  const auto& bytes = FixtureImage();
  std::size_t position = 0;
  // Hands out at most 7 bytes a call, however many are asked for, so the loader has to join short
  // reads. With 20 bytes left the calls return 7, 7 and 6, and from then on 0, which marks the
  // end. Taking the remainder into the minimum keeps `position` from passing the end of the image.
  ReadFunction smallReads = [&](std::byte* buffer, std::size_t count) {
    std::size_t n = std::min({count, std::size_t{7}, bytes.size() - position});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), n, buffer);
    position += n;
    return n;
  };
  Assembly& hot = other->LoadAssembly(smallReads);
  EXPECT_FALSE(hot.HasSymbols());
  EXPECT_NE(hot.FindClass("HotUpdateScripts.Program"), nullptr);
}

TEST(Domain, LiveDomainsKeepTheirOwnCopyOfTheSameAssembly) {
  // The runtime shares images by name; two domains loading the same bytes must still get apart statics.
  FixtureDomain a = LoadFixture("a"), b = LoadFixture("b");
  Class& programA = a.Type("HotUpdateScripts.Program");
  Class& programB = b.Type("HotUpdateScripts.Program");
  EXPECT_NE(programA.Raw(), programB.Raw());
  // Two runs in one domain and one in the other tell separate statics from shared ones: the counts
  // must read 2 and 1, where a shared field would read 3 on both sides.
  programA.FindMethod("SetupGame", 0)->Invoke(nullptr);
  programA.FindMethod("SetupGame", 0)->Invoke(nullptr);
  programB.FindMethod("SetupGame", 0)->Invoke(nullptr);
  EXPECT_EQ(programA.FindField("SetupCount")->GetValue<int32_t>(nullptr), 2);
  EXPECT_EQ(programB.FindField("SetupCount")->GetValue<int32_t>(nullptr), 1);
  // SetupGame also writes to the process-wide probe log, so its records are dropped here before
  // another test reads them.
  ProbeLog::Take();
}

TEST(Domain, RefusesASecondAssemblyOfTheSameName) {
  FixtureDomain f = LoadFixture();
  // A try block is used where EXPECT_THROW would not do, because the exception's type and message
  // are both checked. FAIL returns from the test when nothing is thrown.
  try {
    f.domain->LoadAssembly(FixtureImage());
    FAIL() << "a second HotUpdateScripts loaded";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "System.InvalidOperationException");
    EXPECT_NE(e.Message().find("HotUpdateScripts"), std::string::npos) << e.Message();
  }
}

TEST(Domain, RefusesSymbolsThatBelongToAnotherAssembly) {
  auto domain = Domain::Create("symbols");
  // These are the symbols of one of the facades, read from a real file, so the refusal has to come
  // from comparing them with the image and not from an unreadable file.
  std::vector<std::byte> foreign = ReadFile(std::string(KAVRA_MANAGED_DIR) + "/Engine.dll.mdb");
  try {
    domain->LoadAssembly(FixtureImage(), foreign);
    FAIL() << "foreign symbols accepted";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "System.BadImageFormatException");
    EXPECT_NE(e.Message().find("symbols"), std::string::npos) << e.Message();
  }
  // The failed attempt left nothing behind: the assembly loads cleanly without symbols.
  EXPECT_FALSE(domain->LoadAssembly(FixtureImage()).HasSymbols());
}

TEST(Domain, UnloadReleasesEveryHandleAndLeavesNoneDangling) {
  FixtureDomain f = LoadFixture();
  ObjectRef dog = f.Type("HotUpdateScripts.Dog").Instantiate();
  GcHandle strong = GcHandle::Strong(dog);
  GcHandle weak = GcHandle::Weak(dog);
  // Strong and weak handles both count as live, so the two made from one object give 2.
  EXPECT_EQ(f.domain->LiveHandleCount(), 2u);
  EXPECT_EQ(strong.Owner(), f.domain.get());
  // The direct reference goes before the unload, since the object it points to disappears with the
  // domain; from here on only the handles are used.
  dog = nullptr;

  f.domain->Unload();
  EXPECT_FALSE(f.domain->IsLoaded());
  // Both handle variables outlive the domain's objects. The unload empties them in place, so
  // asking for the target gives null where a stale handle would reach into a domain that is gone.
  EXPECT_FALSE(strong.IsHeld());
  EXPECT_FALSE(weak.IsHeld());
  EXPECT_TRUE(strong.Target().IsNull());
  EXPECT_EQ(strong.Owner(), nullptr);
  strong.Reset();      // releasing after the unload is harmless
  f.domain->Unload();  // so is a second unload

  try {
    f.domain->LoadAssembly(FixtureImage());
    FAIL() << "an unloaded domain loaded an assembly";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "System.InvalidOperationException");
  }
}

TEST(Domain, RefusesToUnloadFromInsideItsOwnManagedCode) {
  FixtureDomain f = LoadFixture();
  // The managed method reaches the domain through this process-wide pointer, so it must be set
  // before the call. It is cleared straight after, because the domain dies with `f` at the end of
  // the test.
  SetDomainUnderTest(f.domain.get());
  ObjectRef answer = f.Type("HotUpdateScripts.Failures").FindMethod("TryUnloadFromInside", 0)->Invoke(nullptr);
  SetDomainUnderTest(nullptr);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test. The managed side catches the exception and returns its type name, a bar and
  // further text.
  EXPECT_EQ(answer.Utf8().rfind("System.InvalidOperationException|", 0), 0u) << answer.Utf8();
  EXPECT_TRUE(f.domain->IsLoaded());
  // And it still works.
  EXPECT_EQ(f.Type("HotUpdateScripts.Maths").FindMethod("Add", 2)->Invoke(nullptr, {2, 3}).Unbox<int32_t>(), 5);
}

}  // namespace
}  // namespace Runtime::Testing
