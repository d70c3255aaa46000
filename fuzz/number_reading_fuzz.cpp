// console::scan_number over arbitrary bytes: it takes exactly the longest prefix the rules
// allow (white space, a sign, digits with at most one point, an exponent), and its value is
// what strtod under the C locale (the one every program starts in, and this one never leaves)
// makes of that prefix, rounded to float.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz_check.h"
#include "memory_source.h"
#include "reading.h"
#include "reading_fuzz.h"

namespace {

using console::Reading;

std::size_t skip_digits(const std::uint8_t* text, std::size_t size, std::size_t at) {
  while (at < size && fuzz::is_digit(text[at])) {
    ++at;
  }
  return at;
}

std::size_t skip_sign(const std::uint8_t* text, std::size_t size, std::size_t at) {
  return at < size && (text[at] == '+' || text[at] == '-') ? at + 1 : at;
}

fuzz::Expected<float> expected_number(const std::uint8_t* text, std::size_t size) {
  std::size_t at = fuzz::skip_blanks(text, size);
  if (at == size) {
    return {Reading::nothing, 0, at};
  }
  const std::size_t start = at;
  at = skip_sign(text, size, at);
  const std::size_t integer_end = skip_digits(text, size, at);
  bool any_digit = integer_end > at;
  at = integer_end;
  if (at < size && text[at] == '.') {
    const std::size_t fraction_end = skip_digits(text, size, at + 1);
    any_digit = any_digit || fraction_end > at + 1;
    at = fraction_end;
  }
  if (!any_digit) {
    return {Reading::failed, 0, at};
  }
  if (at < size && (text[at] == 'e' || text[at] == 'E')) {
    at = skip_sign(text, size, at + 1);
    if (at == size || !fuzz::is_digit(text[at])) {
      return {Reading::failed, 0, at};
    }
    at = skip_digits(text, size, at);
  }
  const std::string number(text + start, text + at);
  const float value = static_cast<float>(std::strtod(number.c_str(), nullptr));
  if (std::isinf(value)) {
    return {Reading::failed, std::copysign(std::numeric_limits<float>::max(), value), at};
  }
  return {Reading::number, value, at};
}

// Bit for bit, so that -0 differs from 0.
bool same_float(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

Reading scan(testing_support::MemorySource& in, float& value) {
  return console::scan_number(in, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::read_all_as_expected<float>(data, size, scan, expected_number, same_float);
  return 0;
}
