#include "float_chars.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <version>

namespace compat {

namespace by_c_library {

namespace {

// printf and strtod write and read the locale's decimal point, which may be "," or several bytes.
std::string_view decimal_point() { return std::localeconv()->decimal_point; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* after_digits(const char* next, const char* last) {
  while (next != last && is_digit(*next)) {
    ++next;
  }
  return next;
}

// The end of the longest plain decimal number that `first` begins with, as from_chars takes it;
// `first` itself when there is none.
const char* end_of_plain_number(const char* first, const char* last) {
  const char* next = first;
  if (next != last && *next == '-') {
    ++next;
  }
  const char* const integer_end = after_digits(next, last);
  const char* fraction_end = integer_end;
  if (integer_end != last && *integer_end == '.') {
    fraction_end = after_digits(integer_end + 1, last);
  }
  const bool has_digits = integer_end != next || fraction_end - integer_end > 1;
  if (!has_digits) {
    return first;
  }
  if (fraction_end == last || (*fraction_end != 'e' && *fraction_end != 'E')) {
    return fraction_end;
  }
  const char* exponent = fraction_end + 1;
  if (exponent != last && (*exponent == '+' || *exponent == '-')) {
    ++exponent;
  }
  const char* const exponent_end = after_digits(exponent, last);
  return exponent_end == exponent ? fraction_end : exponent_end;
}

// `text` with its first `point` made `replacement`.
std::string with_point_replaced(std::string_view text, std::string_view point,
                                std::string_view replacement) {
  const auto at = text.find(point);
  if (at == std::string_view::npos) {
    return std::string(text);
  }
  std::string replaced;
  replaced.reserve(text.size() + replacement.size());
  replaced.append(text.substr(0, at));
  replaced.append(replacement);
  replaced.append(text.substr(at + point.size()));
  return replaced;
}

}  // namespace

std::to_chars_result to_chars_general(char* first, char* last, double value, int precision) {
  const int size = std::snprintf(nullptr, 0, "%.*g", precision, value);
  std::string written(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(written.data(), written.size(), "%.*g", precision, value);
  written.pop_back();
  const std::string text = with_point_replaced(written, decimal_point(), ".");
  if (text.size() > static_cast<std::size_t>(last - first)) {
    return {last, std::errc::value_too_large};
  }
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  const char* const end = end_of_plain_number(first, last);
  if (end == first) {
    return {first, std::errc::invalid_argument};
  }
  const std::string text = with_point_replaced(
      std::string_view(first, static_cast<std::size_t>(end - first)), ".", decimal_point());
  errno = 0;
  const double converted = std::strtod(text.c_str(), nullptr);
  // strtod reports a subnormal result too, which from_chars gives as it is.
  if (errno == ERANGE && (std::isinf(converted) || converted == 0)) {
    return {end, std::errc::result_out_of_range};
  }
  value = converted;
  return {end, std::errc{}};
}

}  // namespace by_c_library

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::to_chars_result to_chars_general(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::general, precision);
}

std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

#else

std::to_chars_result to_chars_general(char* first, char* last, double value, int precision) {
  return by_c_library::to_chars_general(first, last, value, precision);
}

std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return by_c_library::from_chars(first, last, value);
}

#endif

}  // namespace compat
