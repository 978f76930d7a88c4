// The generator's table of type tags: the property type each declares and the converter its cell goes
// through.

#include <array>

#include "engine/exception.h"
#include "game/tables/customer_gen_csv.h"

namespace Framework::Customer {

namespace {

// One accepted spelling of a type tag. The views point at string literals, so entries own no
// memory and stay valid for the whole run.
struct TagKind {
  std::string_view tag;
  // Written into generated source as it stands, hence forms such as "int[,]" that are not C++
  // types.
  std::string_view propertyType;
  // Kept apart from propertyType because one type can have two converters: "INT[][]" and
  // "AUTOInt[][]" both declare "int[,]" but convert through ToInt2Array and ToAutoInt2Array.
  std::string_view converter;  // empty: the cell text as it is
};

// Each spelling needs its own entry, as nothing folds case: "[Float]" is known, "[float]" is not.
// Keep the array size equal to the number of entries: too small a size does not compile, and too
// large a one adds blank entries whose empty tag would match an empty column tag.
constexpr std::array<TagKind, 59> kTags = {{
    {":Int", "int", "ToInt"},
    {"INT", "int", "ToInt"},
    {"Int", "int", "ToInt"},
    {"UNI:INT", "int", "ToInt"},
    {"UNI:Int", "int", "ToInt"},
    {"Uni:INT", "int", "ToInt"},
    {"Uni:Int", "int", "ToInt"},
    {":Array:Int", "int[]", "ToIntArray"},
    {"INT[]", "int[]", "ToIntArray"},
    {"Int[]", "int[]", "ToIntArray"},
    {"[INT]", "int[]", "ToIntArray"},
    {"[Int]", "int[]", "ToIntArray"},
    {":FLO", "float", "ToFloat"},
    {":float", "float", "ToFloat"},
    {"FLOAT", "float", "ToFloat"},
    {"Float", "float", "ToFloat"},
    {":Array:FLO", "float[]", "ToFloatArray"},
    {":Array:float", "float[]", "ToFloatArray"},
    {"FLOAT[]", "float[]", "ToFloatArray"},
    {"[FLOAT]", "float[]", "ToFloatArray"},
    {"[Float]", "float[]", "ToFloatArray"},
    {":Bool", "bool", "bool.Parse"},
    {":bool", "bool", "bool.Parse"},
    {"BOOL", "bool", "bool.Parse"},
    {"Bool", "bool", "bool.Parse"},
    {":Array:Bool", "bool[]", "ToBoolArray"},
    {":Array:bool", "bool[]", "ToBoolArray"},
    {"[BOOL]", "bool[]", "ToBoolArray"},
    {"[Bool]", "bool[]", "ToBoolArray"},
    {":Str", "string", ""},
    {":str", "string", ""},
    {"STR", "string", ""},
    {"STRING", "string", ""},
    {"UNI:STR", "string", ""},
    {"UNI:STRING", "string", ""},
    {"UNI:Str", "string", ""},
    {"UNI:String", "string", ""},
    {"Uni:STR", "string", ""},
    {"Uni:STRING", "string", ""},
    {"Uni:Str", "string", ""},
    {"Uni:String", "string", ""},
    {":Array:Str", "string[]", "ToStringArray"},
    {"STRING[]", "string[]", "ToStringArray"},
    {"STR[]", "string[]", "ToStringArray"},
    {"[STRING]", "string[]", "ToStringArray"},
    {"[STR]", "string[]", "ToStringArray"},
    {"[Str]", "string[]", "ToStringArray"},
    {"V2", "Vector2", "ToVector2"},
    {"Vec2", "Vector2", "ToVector2"},
    {"Vector2", "Vector2", "ToVector2"},
    {":array:Vec2", "Vector2[]", "ToVector2Array"},
    {"Vec2[]", "Vector2[]", "ToVector2Array"},
    {"Vector2[]", "Vector2[]", "ToVector2Array"},
    {":Array:Int[]", "int[,]", "ToInt2Array"},
    {"AUTOInt[][]", "int[,]", "ToAutoInt2Array"},
    {"INT[][]", "int[,]", "ToInt2Array"},
    {"Int[][]", "int[,]", "ToInt2Array"},
    {"[[INT]]", "int[,]", "ToInt2Array"},
    {"[[Int]]", "int[,]", "ToInt2Array"},
}};

// Scans in table order, so the first of two equal tags would win. The pointer refers to the
// constant table and is null for an unknown tag.
const TagKind* Find(std::string_view tag) {
  for (const TagKind& kind : kTags)
    if (kind.tag == tag) return &kind;
  return nullptr;
}

}  // namespace

// Uses the same lookup as GetTransformFunc, so a tag accepted by one is accepted by the other and
// the declared type and conversion come from one entry.
std::string CustomerGenCsv::GetPropertyType(std::string_view tag) {
  const TagKind* kind = Find(tag);
  if (!kind) throw Engine::Exception("转换CSV属性类型错误，值: " + std::string(tag));
  return std::string(kind->propertyType);
}

// Builds source text and converts nothing itself: value is an expression, pasted in unquoted. Type
// "Int[]" with value "cells[2]" gives "ToIntArray(cells[2])", and "STR" gives just "cells[2]".
std::string CustomerGenCsv::GetTransformFunc(std::string_view type, std::string_view value) {
  const TagKind* kind = Find(type);
  if (!kind)
    throw Engine::Exception("转换CSV数据类型错误，指定类型： " + std::string(type) + ", 值: " + std::string(value));
  if (kind->converter.empty()) return std::string(value);
  // Converter names are written without their class, so the generated code must have them in
  // scope.
  return std::string(kind->converter) + "(" + std::string(value) + ")";
}

}  // namespace Framework::Customer
