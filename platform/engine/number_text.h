#pragma once
// Culture-free number text: "." is the decimal separator whatever the process locale says.
// Stored settings, scene files and log output all go through here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Shortest text that reads back to the same value ("0.1", "1E+20" style is not used: "1e+20").
std::string FormatFloat(float value);
std::string FormatDouble(double value);
std::string FormatInt(int64_t value);
std::string FormatUInt(uint64_t value);

// Whole-text parses; leading/trailing blanks are tolerated, anything else fails.
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
std::optional<int64_t> ParseInt(std::string_view text);
std::optional<uint64_t> ParseUInt(std::string_view text);

}  // namespace Engine
