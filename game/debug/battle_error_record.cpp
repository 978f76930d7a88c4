/*
 * Routes the framework's error lines into BattleOutPut's in-memory log and, on Save, writes that
 * whole log to its file.
 */
#include "game/debug/battle_error_record.h"

#include "core/error_record.h"
#include "game/debug/battle_out_put.h"

namespace APIs {

namespace {

class BattleErrorRecord final : public Kavra::Core::ErrorRecord {
 public:
  void Append(std::string_view line) override { BattleOutPut::ErrorAndRecord(line); }
  void Save() override { BattleOutPut::SaveLog(BattleOutPut::GetErrorLog()); }
};

}  // namespace

void InstallBattleErrorRecord() {
  // Static, so the installed pointer stays valid after this call returns.
  static BattleErrorRecord record;
  Kavra::Core::ErrorRecord::Install(&record);
}

}  // namespace APIs
