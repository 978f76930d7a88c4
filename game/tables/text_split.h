#pragma once
// Splitting at one separator character, as the runtime's String.Split(char) does: n separators give n + 1
// parts, empty ones included, and an empty text gives one empty part.

#include <string>
#include <string_view>
#include <vector>

namespace Framework::Customer {

std::vector<std::string_view> SplitViews(std::string_view text, char separator);
std::vector<std::string> Split(std::string_view text, char separator);

}  // namespace Framework::Customer
