// Framework.Customer.CustomerGenCsv, Framework.Customer.CustomerConfig, Framework.Utility.CsvHelper.BasicCsv
// and CsvFunctions, Quillon.Framework.Utility.Readers.CsvReader: the managed face of the data tables.
//
// The registry is the native one: a table of game code is stored as a ManagedCsv holding its object, so
// native and managed tables share one namespace of names. A managed table whose domain has unloaded reads
// as nothing stored.

#include <optional>
#include <string>
#include <vector>

#include "engine/exception.h"
#include "game/glue/game_icalls.h"
#include "game/tables/basic_csv.h"
#include "game/tables/csv_functions.h"
#include "game/tables/csv_reader.h"
#include "game/tables/customer_config.h"
#include "game/tables/customer_gen_csv.h"
#include "runtime/gc_handle.h"
#include "runtime/icall.h"

namespace Kavra::Game {

namespace {

using Framework::Customer::CustomerGenCsv;
using Framework::Customer::IntGrid;
using Framework::Utility::CsvHelper::BasicCsv;
using Framework::Utility::CsvHelper::CsvFunctions;
using Quillon::Framework::Utility::Readers::CsvReader;
using Runtime::ObjectRef;

// A table object of game code; its rows live on the managed side.
class ManagedCsv final : public BasicCsv {
 public:
  // The strong handle keeps the managed table from being collected while this wrapper exists, even
  // if game code drops its own references. The class name is copied at construction, so ClassName
  // needs no live managed object.
  ManagedCsv(ObjectRef table, std::string className)
      : table_(Runtime::GcHandle::Strong(table)), className_(std::move(className)) {}
  // Overridden because the wrapper holds no rows to fill. Throwing makes a native attempt to parse
  // such a table fail at once rather than leave it looking like an empty table.
  void AnalysisCsv(const std::vector<std::string>&, const Action&) override {
    throw Engine::Exception::InvalidOperation("A table of game code reads its rows in game code.");
  }
  std::string_view ClassName() const override { return className_; }
  // Null once the handle no longer has a target, so callers test the result before they treat the
  // table as live.
  ObjectRef Table() const { return table_.Target(); }

 private:
  Runtime::GcHandle table_;
  std::string className_;
};

// The converters from here to ToVector2Array only forward to CustomerGenCsv, so native and managed
// code read a cell's text by the same rules.
int32_t ToInt(std::string text) { return CustomerGenCsv::ToInt(text); }
float ToFloat(std::string text) { return CustomerGenCsv::ToFloat(text); }
std::vector<int32_t> ToIntArray(std::string text) { return CustomerGenCsv::ToIntArray(text); }
std::vector<float> ToFloatArray(std::string text) { return CustomerGenCsv::ToFloatArray(text); }
std::vector<bool> ToBoolArray(std::string text) { return CustomerGenCsv::ToBoolArray(text); }
std::vector<std::string> ToStringArray(std::string text) { return CustomerGenCsv::ToStringArray(text); }
Engine::Vector2 ToVector2(std::string text) { return CustomerGenCsv::ToVector2(text); }
std::vector<Engine::Vector2> ToVector2Array(std::string text) { return CustomerGenCsv::ToVector2Array(text); }

// [rows, columns, cells row by row…]; the facade builds the int[,] from it.
std::vector<int32_t> Flatten(const IntGrid& grid) {
  // The braces make a list of two elements, the row count and the column count; parentheses would
  // make a vector of grid.rows copies of the column count.
  std::vector<int32_t> flat{grid.rows, grid.columns};
  // A grid of 2 rows and 3 columns holding 1 to 6 becomes {2, 3, 1, 2, 3, 4, 5, 6}. The cell at
  // row r and column c is at index 2 + r * columns + c, so row 1, column 0 is at index 5 and holds
  // 4.
  flat.insert(flat.end(), grid.cells.begin(), grid.cells.end());
  return flat;
}
// The grid crosses to managed code as a flat list. This one and ToAutoInt2ArrayFlat differ only in
// the parser they call and share the layout made by Flatten.
std::vector<int32_t> ToInt2ArrayFlat(std::string text) { return Flatten(CustomerGenCsv::ToInt2Array(text)); }
std::vector<int32_t> ToAutoInt2ArrayFlat(std::string text) { return Flatten(CustomerGenCsv::ToAutoInt2Array(text)); }
std::string GetPropertyType(std::string tag) { return CustomerGenCsv::GetPropertyType(tag); }
std::string GetTransformFunc(std::string type, std::string value) {
  return CustomerGenCsv::GetTransformFunc(type, value);
}

std::vector<std::string> ConfigPaths() {
  const auto& c = Framework::Customer::CustomerConfig::Get();
  // The paths travel without names, so their position is the contract with the managed reader:
  // GameDataPath is at index 0 and GenerateCsPath at index 8. Inserting or reordering an entry
  // here shifts what the reader gets for the others.
  return {c.GameDataPath, c.ExcelPath,         c.DynamicCsvPath, c.ConstCsvPath,  c.ResourcesCsvPath,
          c.ConfigPath,   c.CsvConfigFullName, c.HotSpriptPath,  c.GenerateCsPath};
}

// Reads the table's text and prepares its rows in one call, leaving the parsing of each row to
// game code. The path serves both as the key for the reader and as the name given to BasicCsv, and
// the same path goes to FinishRows afterwards.
std::optional<std::vector<std::string>> PrepareRows(std::string path) {
  // Stays without a value when the reader never runs the callback, which lets the caller tell a
  // table that was not read from one that has no rows.
  std::optional<std::vector<std::string>> rows;
  CsvReader::ReadCsv(path, [&](const std::string& text) { rows = BasicCsv::PrepareRows(path, text); });
  return rows;
}
void FinishRows(std::string path) { BasicCsv::FinishRows(path); }

// Stores a managed table under the key in the native registry. The wrapper is made here, so game
// code hands over just its own object.
void RegisterCsv(std::string key, ObjectRef table) {
  // A null table is passed on as a null pointer. Wrapped in a ManagedCsv it would be stored as an
  // object, and Find would return a wrapper with nothing behind it.
  if (table.IsNull()) {
    CsvFunctions::RegisterCsv(key, nullptr);
    return;
  }
  CsvFunctions::RegisterCsv(key, std::make_shared<ManagedCsv>(table, table.ClassName()));
}

// 0: nothing (or nothing live) stored; 1: a table of game code; 2: a native table, which game code cannot
// hold.
int32_t StoredKind(std::string name) {
  auto found = CsvFunctions::Find(name);
  if (!found) return 0;
  // The wrapper type is what marks a table of game code; any other BasicCsv in the registry counts
  // as native.
  auto* managed = dynamic_cast<ManagedCsv*>(found.get());
  if (!managed) return 2;
  // The wrapper can outlast its managed object. Such an entry is reported as 0, the same as a name
  // that was never stored.
  return managed->Table().IsNull() ? 0 : 1;
}
ObjectRef StoredTable(std::string name) {
  // The cast of a null pointer is null again, so a missing name and a native table both give a
  // null reference here. StoredKind is the call that tells them apart.
  auto* managed = dynamic_cast<ManagedCsv*>(CsvFunctions::Find(name).get());
  return managed ? managed->Table() : ObjectRef();
}

// Turns the reader's callback into a return value: the text is copied out of the callback, and no
// value means that the callback did not run. An empty text is still a value.
std::optional<std::string> ReadCsv(std::string key) {
  std::optional<std::string> text;
  CsvReader::ReadCsv(key, [&](const std::string& t) { text = t; });
  return text;
}
// Takes the name and the directory separately, while the function below takes a single path. They
// need different C++ names so that each can be given to Icall without ambiguity.
std::string ReadCsvWithPathIn(std::string name, std::string directory) {
  return CsvReader::ReadCsvWithPath(name, directory);
}
std::string ReadCsvWithPath(std::string path) { return CsvReader::ReadCsvWithPath(path); }
// The optional result is handed on unchanged, so a missing list stays distinct from an empty one
// on the managed side.
std::optional<std::vector<std::string>> ToListWithDeleteFirstLines(std::string text, int32_t count) {
  return CsvReader::ToListWithDeleteFirstLines(text, count);
}

}  // namespace

// Registers one group of calls per managed class. The class names include their namespaces and
// have to match the managed side letter for letter.
void RegisterTableIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Framework.Customer.CustomerGenCsv", {
                                                        Icall<&ToInt>("ToInt"),
                                                        Icall<&ToFloat>("ToFloat"),
                                                        Icall<&ToIntArray>("ToIntArray"),
                                                        Icall<&ToFloatArray>("ToFloatArray"),
                                                        Icall<&ToBoolArray>("ToBoolArray"),
                                                        Icall<&ToStringArray>("ToStringArray"),
                                                        Icall<&ToVector2>("ToVector2"),
                                                        Icall<&ToVector2Array>("ToVector2Array"),
                                                        Icall<&ToInt2ArrayFlat>("ToInt2ArrayFlat"),
                                                        Icall<&ToAutoInt2ArrayFlat>("ToAutoInt2ArrayFlat"),
                                                        Icall<&GetPropertyType>("GetPropertyType"),
                                                        Icall<&GetTransformFunc>("GetTransformFunc"),
                                                    });
  registry.Add("Framework.Customer.CustomerConfig", {Icall<&ConfigPaths>("ConfigPaths")});
  registry.Add("Framework.Utility.CsvHelper.BasicCsv", {
                                                           Icall<&PrepareRows>("PrepareRows"),
                                                           Icall<&FinishRows>("FinishRows"),
                                                       });
  // RegisterNative, StoredKind and StoredTable work on the same native registry: the first stores,
  // the second says what is there, and the third returns the object when the kind is 1.
  registry.Add("Framework.Utility.CsvHelper.CsvFunctions", {
                                                               Icall<&RegisterCsv>("RegisterNative"),
                                                               Icall<&StoredKind>("StoredKind"),
                                                               Icall<&StoredTable>("StoredTable"),
                                                           });
  // Both overloads of ReadCsvWithPath are registered with their parameter types in the name,
  // because the bare name would not say which one is meant.
  registry.Add("Quillon.Framework.Utility.Readers.CsvReader",
               {
                   Icall<&ReadCsv>("ReadCsvNative"),
                   Icall<&ReadCsvWithPathIn>("ReadCsvWithPath(string,string)"),
                   Icall<&ReadCsvWithPath>("ReadCsvWithPath(string)"),
                   Icall<&ToListWithDeleteFirstLines>("ToListWithDeleteFirstLinesNative"),
               });
}

}  // namespace Kavra::Game
