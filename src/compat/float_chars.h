// The floating-point conversions of <charconv> that the program uses: std::to_chars and
// std::from_chars where the C++ library has them for double, and the C library's printf and
// strtod where it has not (the library of emscripten 3.1.6, for the page). Both give the same
// text and the same value, "." as the decimal point whatever the locale.
#pragma once

#include <charconv>

namespace compat {

// As std::to_chars(first, last, value, std::chars_format::general, precision).
std::to_chars_result to_chars_general(char* first, char* last, double value, int precision);

// As std::from_chars(first, last, value) for the plain decimal form ([-]digits[.digits][e[+-]
// digits]), the only one the readings hand over: result_out_of_range when the value overflows or
// underflows a double. The C library's way takes no "inf" or "nan".
std::from_chars_result from_chars(const char* first, const char* last, double& value);

// The C library's way, whichever the build takes, so that it is tested where both are there.
namespace by_c_library {
std::to_chars_result to_chars_general(char* first, char* last, double value, int precision);
std::from_chars_result from_chars(const char* first, const char* last, double& value);
}  // namespace by_c_library

}  // namespace compat
