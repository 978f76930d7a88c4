#pragma once
// InitKavra: the boot component of the start scene. It owns the domain of the running game.
//
//   wake                    the newest boot component wins (the older one's scene object is destroyed, deferred);
//                           it survives scene loads, creates the frame statistics with its debug flag, asks
//                           for 60 frames per second and lends its key to decrypting streams
//   LoadHotUpdateCallback   the whole start-up, once the game scene is active (the update screen calls it):
//                             1 the framework's logger in front of the engine log (installed once)
//                             2 the task library's unobserved exceptions to the engine's exception log (once
//                               per domain, wired as each domain is made)
//                             3 a new domain with the game's assembly, decrypted, loaded and registered
//                             4 LifeCycleMgr, CoroutineMgr, ThreadMgr, FpsMonitor
//                             5 "SetupGame"   6 ClassBindMgr   7 "RunGame"   8 HotUpdateLoadedHelper.Init
//                           Steps 4 to 8 run also when the load failed (the entry calls then do nothing); a
//                           missing file, out-of-date editor symbols, a wrong-length editor key or a failing
//                           registration step leaves the callback as Engine::Exception and ends it there.
//   HotReload               undoes the start-up and loads build scene 0 again
//
// Settings (scene): "key" (text), "useJIT" (InterpreterJitFlag, by number or name), "usePdb", "debug".
//
// @warning Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/k_stream.h"
#include "engine/component.h"
#include "engine/object_ref.h"

namespace Engine {
class SceneReadContext;
}
namespace Runtime {
class Domain;
}

namespace Kavra::Core {

// The compile mode each new domain is asked for. The runtime's compile mode is process-wide, so a domain only
// keeps the value.
enum class InterpreterJitFlag : int32_t { None = 0, JITOnDemand = 1, JITImmediately = 2, NoJIT = 4, ForceInline = 8 };

class InitKavra final : public Engine::Component {
 public:
  static constexpr std::string_view DllName = "HotUpdateScripts";
  static constexpr std::string_view HotMainType = "HotUpdateScripts.Program";
  static constexpr std::string_view SetupGameMethod = "SetupGame";
  static constexpr std::string_view RunGameMethod = "RunGame";

  static constexpr std::string_view LoadErrorPrefix = "加载热更DLL错误：\n";
  static constexpr std::string_view LoadFailedHint =
      "加载热更DLL失败，请确保HotUpdateResources/Dll里面有HotUpdateScripts.bytes文件，并且Build "
      "Bundle后将DLC传入服务器";
  static constexpr std::string_view KeyHint = "也有可能是密码不匹配或密码包含特殊字符导致的";
  static constexpr std::string_view PdbHint =
      "PDB不可用，可能是DLL和PDB版本不一致，可能DLL是Release，如果是Release出包，请取消UsePdb选项，本次已跳过使用PDB";

  // Settings.
  std::string key;
  bool usePdb = false;
  bool debug = true;
  InterpreterJitFlag UseJIT() const { return useJIT_; }
  void SetUseJIT(InterpreterJitFlag flag) { useJIT_ = flag; }

  InitKavra() = default;

  // The boot component that won; null when none.
  static InitKavra* Instance() { return instance_.Get(); }
  // The domain of the latest start-up (also of the retry without symbols); null before the first.
  static Runtime::Domain* Appdomain();
  // Whether the game's assembly loaded into Appdomain; cleared only by HotReload.
  static bool Success() { return success_; }

  // The start-up on the current Instance (see above). Throws Engine::Exception (System.InvalidOperationException)
  // when there is no boot instance.
  void LoadHotUpdateCallback();
  // Undoes the start-up: destroys every adaptor component (inactive ones too), stops ThreadMgr, every routine
  // and LifeCycleMgr's lists and releases the managed work they hold, destroys the scene objects of the update
  // component, ClassBindMgr, GameStats and the boot component (those that exist), unloads the bundles waiting
  // for it, clears Instance and Success and loads build scene 0.
  static void HotReload();

  // Back to the process's start: no instance, Success false, every domain of the game unloaded. For hosts
  // that shut down and tests.
  static void Reset();

  // The streams of the latest load, kept for the component's life.
  const KStream* Stream() const { return fs_.get(); }
  const std::vector<uint8_t>& SymbolBytes() const { return pdb_; }

  // The scene settings reader.
  static void ReadSettings(InitKavra& boot, const nlohmann::json& settings, const Engine::SceneReadContext& context);

 protected:
  void OnWake() override;

 private:
  void LoadHotFixAssembly();

  InterpreterJitFlag useJIT_ = InterpreterJitFlag::JITOnDemand;
  std::unique_ptr<KStream> fs_;
  std::vector<uint8_t> pdb_;

  static Engine::ObjectRef<InitKavra> instance_;
  static inline bool success_ = false;
};

}  // namespace Kavra::Core
