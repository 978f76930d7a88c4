#pragma once
// The cell converters of the data tables, shared by the native tables and the game's own (generated) ones,
// and the two operations of the table code generator that map a column's type tag to a property type and to
// the conversion code of its cell.
//
// A cell is "empty" when it has no characters; ToInt also takes white space only as empty. Items of an
// array are separated by "|", the two parts of a pair (x_y) by "_", a grid is written a_b|c_d. Numbers are
// read culture-free (cell_number.h). Failures throw Engine::Exception with the runtime's types
// (System.FormatException, System.OverflowException, System.IndexOutOfRangeException).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vector2.h"
#include "game/tables/int_grid.h"

namespace Framework::Customer {

class CustomerGenCsv {
 public:
  CustomerGenCsv() = delete;

  // Never throws: a cell that does not parse logs "Parse string error: {0} - Exception : {1}" (Log.Error)
  // and gives 0.
  static int32_t ToInt(std::string_view text);
  static float ToFloat(std::string_view text);
  static std::vector<int32_t> ToIntArray(std::string_view text);
  static std::vector<float> ToFloatArray(std::string_view text);
  static std::vector<bool> ToBoolArray(std::string_view text);
  static std::vector<std::string> ToStringArray(std::string_view text);
  // x from part 0, y from part 1; a missing part throws System.IndexOutOfRangeException.
  static Engine::Vector2 ToVector2(std::string_view text);
  static std::vector<Engine::Vector2> ToVector2Array(std::string_view text);
  // Row 0 fixes the column count; a cell that does not parse is 0, a shorter row is padded with 0, and a
  // longer row throws System.IndexOutOfRangeException.
  static IntGrid ToInt2Array(std::string_view text);
  // ToInt2Array, then every non-zero cell replaced by its rank among the grid's non-zero values
  // (1 + the first position of its value in their ascending order, duplicates counted).
  static IntGrid ToAutoInt2Array(std::string_view text);

  // The generator: the property type declared for a column of the type tag, and the code that converts the
  // cell expression `value` for it. Tags compare exactly. An unknown tag throws System.Exception with
  // "转换CSV属性类型错误，值: " + tag, or "转换CSV数据类型错误，指定类型： " + tag + ", 值: " + value.
  static std::string GetPropertyType(std::string_view tag);
  static std::string GetTransformFunc(std::string_view type, std::string_view value);
};

// The runtime's index-out-of-range error of an array read past its end.
[[noreturn]] void ThrowIndexOutOfRange();

}  // namespace Framework::Customer
