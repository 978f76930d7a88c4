// Engine.Time and Engine.Application: the engine's statics as seen by game code.

#include "engine/application.h"
#include "engine/game_time.h"
#include "runtime/glue/engine_icalls.h"
#include "runtime/icall.h"

namespace Runtime {

namespace {
using Engine::Application;
using Engine::Time;

// These forwarders fix the exact types the bindings see: bool, int32_t and std::string by value. A
// change of type inside Application then stays behind this layer as long as it still converts.
bool IsEditor() { return Application::IsEditor(); }
bool IsPlaying() { return Application::IsPlaying(); }
std::string WritableDataFolder() { return Application::WritableDataFolder(); }
std::string ContentFolder() { return Application::ContentFolder(); }
std::string Version() { return Application::Version(); }
int32_t TargetFrameRate() { return Application::TargetFrameRate(); }
// The rate is passed on as given; any limit on it is up to Application.
void SetTargetFrameRate(int32_t framesPerSecond) { Application::SetTargetFrameRate(framesPerSecond); }
bool QuitRequested() { return Application::QuitRequested(); }
// Passes the exit code on to Application::Quit; QuitRequested is the matching query.
void QuitWith(int32_t exitCode) { Application::Quit(exitCode); }
}  // namespace

void RegisterTimeIcalls(IcallRegistry& registry) {
  // The Time members are bound directly, without forwarders, so their own parameter and return
  // types form the managed signature. Changing one of those types, say float to double, also
  // requires the managed declaration to change. Each member must also stay free of overloads,
  // because its address is used as a template argument and has to name one function.
  registry.Add("Engine.Time", {
                                  Icall<&Time::GameTime>("GetGameTime"),
                                  Icall<&Time::DeltaTime>("GetDeltaTime"),
                                  Icall<&Time::FixedDeltaTime>("GetFixedDeltaTime"),
                                  Icall<&Time::SetFixedDeltaTime>("SetFixedDeltaTime"),
                                  Icall<&Time::FixedTime>("GetFixedTime"),
                                  Icall<&Time::UnscaledTime>("GetUnscaledTime"),
                                  Icall<&Time::UnscaledDeltaTime>("GetUnscaledDeltaTime"),
                                  Icall<&Time::MaximumDeltaTime>("GetMaximumDeltaTime"),
                                  Icall<&Time::SetMaximumDeltaTime>("SetMaximumDeltaTime"),
                                  Icall<&Time::RealTimeSinceStartup>("GetRealTimeSinceStartup"),
                                  Icall<&Time::RealTimeSinceStartupAsDouble>("GetRealTimeSinceStartupAsDouble"),
                                  Icall<&Time::TimeScale>("GetTimeScale"),
                                  Icall<&Time::SetTimeScale>("SetTimeScale"),
                                  Icall<&Time::FrameCount>("GetFrameCount"),
                                  Icall<&Time::InFixedStep>("GetInFixedStep"),
                              });
}

void RegisterApplicationIcalls(IcallRegistry& registry) {
  // Queries gain a "Get" prefix in the registered name, so IsEditor becomes "GetIsEditor", while
  // SetTargetFrameRate and QuitWith keep their C++ names. The string is what managed code must
  // match, so renaming a forwarder is harmless but renaming its string is not.
  registry.Add("Engine.Application", {
                                         Icall<&IsEditor>("GetIsEditor"),
                                         Icall<&IsPlaying>("GetIsPlaying"),
                                         Icall<&WritableDataFolder>("GetWritableDataFolder"),
                                         Icall<&ContentFolder>("GetContentFolder"),
                                         Icall<&Version>("GetVersion"),
                                         Icall<&TargetFrameRate>("GetTargetFrameRate"),
                                         Icall<&SetTargetFrameRate>("SetTargetFrameRate"),
                                         Icall<&QuitRequested>("GetQuitRequested"),
                                         Icall<&QuitWith>("QuitWith"),
                                     });
}

}  // namespace Runtime
