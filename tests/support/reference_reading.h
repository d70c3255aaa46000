// What console::scan_number and scan_integer should make of some bytes, found without their code:
// the characters taken follow the rules written out by hand, the value comes from the C library
// (strtod rounded to float, strtoll). The reading tests and the reading fuzz targets both compare
// the readings with it. Header-only, so that the fuzz build, which compiles its sources itself,
// can use it too.
//
// strtod's decimal point is the locale's: the conversions are given the C locale (strtod_l,
// strtoll_l), whatever the global locale is.
#pragma once

#include <locale.h>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "reading.h"
#include "scoped_locale.h"

namespace testing_support {

template <class Value>
struct ReferenceReading {
  console::Reading reading;
  Value value;        // what the target holds afterwards; none for Reading::nothing
  std::size_t taken;  // characters taken, white space included, whether or not the reading fails
};

namespace reference_detail {

// The white space of the C locale's isspace, written out so as not to depend on any locale.
constexpr bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && is_blank(text[at])) {
    ++at;
  }
  return at;
}

inline std::size_t skip_digits(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) {
    ++at;
  }
  return at;
}

inline std::size_t skip_sign(std::string_view text, std::size_t at) {
  return at < text.size() && (text[at] == '+' || text[at] == '-') ? at + 1 : at;
}

}  // namespace reference_detail

// A number is white space, a sign, digits with at most one point and at least one digit, then
// optionally "e" or "E", a sign and digits. The reading takes characters as long as they can
// still be part of one, so a failed reading too has taken its sign, its point or its "e" and
// sign: "-" takes 1, "1e" 2, "1e+x" 3, ",5" nothing. A value beyond the float range fails and
// gives the largest float of its sign.
inline ReferenceReading<float> reference_number(std::string_view text) {
  using console::Reading;
  using namespace reference_detail;
  const std::size_t start = skip_blanks(text, 0);
  if (start == text.size()) {
    return {Reading::nothing, 0, start};
  }
  std::size_t at = skip_sign(text, start);
  const std::size_t integer_end = skip_digits(text, at);
  bool any_digit = integer_end > at;
  at = integer_end;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction_end = skip_digits(text, at + 1);
    any_digit = any_digit || fraction_end > at + 1;
    at = fraction_end;
  }
  if (!any_digit) {
    return {Reading::failed, 0, at};
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    at = skip_sign(text, at + 1);
    if (at == text.size() || !is_digit(text[at])) {
      return {Reading::failed, 0, at};
    }
    at = skip_digits(text, at);
  }
  const std::string number(text.substr(start, at - start));
  const float value = static_cast<float>(strtod_l(number.c_str(), nullptr, c_locale()));
  if (std::isinf(value)) {
    return {Reading::failed, std::copysign(std::numeric_limits<float>::max(), value), at};
  }
  return {Reading::number, value, at};
}

// An integer is white space, a sign and every digit that follows. A value beyond 32 bits fails
// and gives the nearest limit; a sign without a digit fails having taken the sign.
inline ReferenceReading<std::int32_t> reference_integer(std::string_view text) {
  using console::Reading;
  using namespace reference_detail;
  using limits = std::numeric_limits<std::int32_t>;
  const std::size_t start = skip_blanks(text, 0);
  if (start == text.size()) {
    return {Reading::nothing, 0, start};
  }
  const std::size_t digits = skip_sign(text, start);
  const std::size_t at = skip_digits(text, digits);
  if (at == digits) {
    return {Reading::failed, 0, at};
  }
  const std::string number(text.substr(start, at - start));
  // strtoll gives its own limits, with ERANGE, beyond 64 bits: far beyond 32 bits either way.
  const long long value = strtoll_l(number.c_str(), nullptr, 10, c_locale());
  if (value > limits::max()) {
    return {Reading::failed, limits::max(), at};
  }
  if (value < limits::min()) {
    return {Reading::failed, limits::min(), at};
  }
  return {Reading::number, static_cast<std::int32_t>(value), at};
}

}  // namespace testing_support
