// How numbers look on the screen: the same digits whatever the user's locale.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

// Enough for "-1.23457e+038" and for any 32-bit integer, with room to spare.
inline constexpr std::size_t number_text_capacity = 32;

// Writes `value` in general notation with six significant digits and an exponent of three
// digits ("1e+012", "0.333333", "-0", "inf", "nan"); returns the count of characters.
std::size_t format_number(float value, char* out);

// Writes `value` in plain decimal with a leading "-" when negative; returns the count.
std::size_t format_integer(std::int32_t value, char* out);

}  // namespace console
