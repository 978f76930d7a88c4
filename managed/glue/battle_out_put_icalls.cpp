// APIs.BattleOutPut: the battle record, bound to APIs::BattleOutPut.

#include <optional>
#include <string>

#include "game/debug/battle_out_put.h"
#include "managed/glue/framework_icalls.h"
#include "runtime/icall.h"

namespace Kavra::Facade {

namespace {

// A null string from game code is saved as empty text. The call is not skipped, so SaveRecord runs
// in either case.
void SaveRecordText(std::optional<std::string> str) { APIs::BattleOutPut::SaveRecord(str.value_or("")); }
std::string LoadRecordText() { return APIs::BattleOutPut::LoadRecord(); }

}  // namespace

// The quoted names form the contract with the managed class, so a change to one must be made on
// both sides.
void RegisterBattleOutPutIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("APIs.BattleOutPut", {
                                        Icall<&SaveRecordText>("SaveRecordText"),
                                        Icall<&LoadRecordText>("LoadRecordText"),
                                    });
}

}  // namespace Kavra::Facade
