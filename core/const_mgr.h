#pragma once
// Values several parts of the framework share: where the hot-update assembly and its symbols live, the
// shared empty results, and the tables of type names the value conversions dispatch on.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Kavra::Core {

class ConstMgr {
 public:
  static constexpr std::string_view DLLSourceFolder = "Assets/HotUpdateResources/Dll/Hidden~/";
  static constexpr std::string_view PdbSourceFolder = "Assets/HotUpdateResources/Dll/Hidden~/";
  static constexpr std::string_view DLLBytesFolder = "Assets/HotUpdateResources/Dll/";
  static constexpr std::string_view PdbBytesFolder = "Assets/HotUpdateResources/Dll/";
  static constexpr std::string_view ShaderVariantPath =
      "Assets/HotUpdateResources/Others/ShaderVariants.shadervariants";
  static constexpr std::string_view MainHotDLLName = "HotUpdateScripts";
  static constexpr std::string_view DLLExtension = ".dll";
  static constexpr std::string_view PdbExtension = ".pdb";
  static constexpr std::string_view BytesExtension = ".bytes";
  static constexpr float Bytes2Mb = 1.0f / 1048576.0f;

  // The one shared empty byte result of the process.
  static const std::vector<uint8_t>& NullBytes() {
    static const std::vector<uint8_t> empty;
    return empty;
  }

  // A real-time wait of one millisecond (not one second) for routines; interpreted code relies on it.
  static constexpr double WaitFor1SecSeconds = 0.001;

  // Managed type names, in the order the conversions index them.
  static constexpr std::array<std::string_view, 11> NumTypes = {
      "System.Byte",  "System.SByte",  "System.Int16",  "System.UInt16",  "System.Int32", "System.UInt32",
      "System.Int64", "System.UInt64", "System.Single", "System.Decimal", "System.Double"};
  static constexpr std::array<std::string_view, 13> SystemTypes = {
      "System.Byte",   "System.SByte",   "System.Int16",  "System.UInt16", "System.Int32",
      "System.UInt32", "System.Int64",   "System.UInt64", "System.Single", "System.Decimal",
      "System.Double", "System.Boolean", "System.String"};
  static constexpr std::array<std::string_view, 8> BuiltInTypes = {
      "Engine.Vector2",   "Engine.Vector3", "Engine.Vector4", "Engine.Quaternion",
      "Engine.Matrix4x4", "Engine.Color",   "Engine.Rect",    "Engine.LayerMask"};
  // Types whose full name contains this belong to the engine.
  static constexpr std::string_view EngineName = "Engine";
};

}  // namespace Kavra::Core
