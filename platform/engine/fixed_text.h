#pragma once
// Fixed-point number text ("1.00") independent of the process locale, as the value types print themselves.

#include <string>

namespace Engine {

// `decimals` digits after "."; NaN and infinities as the runtime writes them ("NaN", "Infinity", "-Infinity").
std::string FormatFixed(double value, int decimals);

}  // namespace Engine
