/*
 * Runs a series of calls as a routine that yields to the next frame whenever WaitsAfter says so.
 * Each run gets a key from id, and dic maps it to the routine's handle so that StopFPS can end it
 * early. A run that reaches its end calls StopFPS on itself.
 */
#include "game/util/cilp_fps.h"

#include <memory>
#include <optional>

#include "engine/component_registry.h"

namespace Kavra::Game {

void CilpFPS::Register() { Engine::ComponentRegistry::Get().Register<CilpFPS>("CilpFPS"); }

// With num 3, AddFPS counts from 0 and its frames hold 0, then 1 to 3, then 4 to 6. AddFPSList
// counts from 1, so its first frame already holds three items. With num 0 only position 0 waits,
// so a list runs through in one go.
bool CilpFPS::WaitsAfter(int64_t position, int32_t num) {
  if (num == -1) return true;
  const int64_t r = num == 0 ? position : position % num;
  return r == 0;
}

// The key is recorded once the first step has run, even when that step ended the run; stopping a finished
// run is harmless.
void CilpFPS::Record(int32_t key, Engine::RoutineHandle handle) { dic[key] = handle; }

void CilpFPS::AddFPS(int32_t max, int32_t num, std::function<void(int32_t)> action) {
  const int32_t key = id++;
  // The routine body is entered anew at each step, so the position is kept outside it.
  auto next = std::make_shared<int32_t>(0);
  Engine::RoutineHandle handle =
      StartRoutine([this, key, max, num, next, action = std::move(action)](int) -> std::optional<Engine::Yield> {
        while (*next < max) {
          const int32_t i = (*next)++;
          action(i);
          if (WaitsAfter(i, num)) return Engine::Yield::NextFrame();
        }
        StopFPS(key);
        return std::nullopt;
      });
  Record(key, handle);
}

void CilpFPS::AddFPSList(int32_t num, std::function<bool()> next) {
  const int32_t key = id++;
  auto count = std::make_shared<int64_t>(0);
  Engine::RoutineHandle handle =
      StartRoutine([this, key, num, count, next = std::move(next)](int) -> std::optional<Engine::Yield> {
        while (next()) {
          if (WaitsAfter(++*count, num)) return Engine::Yield::NextFrame();
        }
        StopFPS(key);
        return std::nullopt;
      });
  Record(key, handle);
}

void CilpFPS::StopFPS(int32_t name) {
  auto it = dic.find(name);
  if (it == dic.end()) return;
  // Copied out first, because erasing the entry invalidates the iterator.
  const Engine::RoutineHandle handle = it->second;
  dic.erase(it);
  StopRoutine(handle);
}

}  // namespace Kavra::Game
