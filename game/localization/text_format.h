#pragma once
// A checked composite format: "{0}", "{1}" … stand for the arguments in order, "{{" and "}}" for the braces,
// and "{n,width}" pads to the width (right-aligned; a negative width left-aligns). A format item's
// ":format" part is accepted and the argument shown as it is. A format that the arguments do not fit (an
// index beyond them, an unclosed or malformed item, a lone brace) gives none instead of failing.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Kavra::Core {

std::optional<std::string> FormatChecked(std::string_view format, std::span<const std::string> args);

}  // namespace Kavra::Core
