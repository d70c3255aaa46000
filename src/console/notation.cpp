#include "notation.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "float_chars.h"

namespace console {

namespace {

static_assert(std::numeric_limits<float>::max_exponent10 < 100 &&
                  std::numeric_limits<float>::denorm_min() > 1e-100,
              "every float's decimal exponent has two digits");

// to_chars writes a float's exponent in two digits, zero-filled; the screen shows three.
std::size_t widen_exponent(char* text, std::size_t size) {
  const char* mark = static_cast<const char*>(std::memchr(text, 'e', size));
  if (mark == nullptr) {
    return size;
  }
  const std::size_t digits_start = static_cast<std::size_t>(mark - text) + 2;  // after e and sign
  std::memmove(text + digits_start + 1, text + digits_start, size - digits_start);
  text[digits_start] = '0';
  return size + 1;
}

// Below a million, a whole number has at most six digits, so general notation writes it exactly,
// digit for digit, as an integer is written; -0 is a whole number too, written "-0".
constexpr float whole_numbers_written_plainly = 1e6f;

bool is_small_whole_number(float value) {
  return std::fabs(value) < whole_numbers_written_plainly &&
         static_cast<float>(static_cast<std::int32_t>(value)) == value;
}

// The most common numbers on the screen are small whole ones; writing them as integers skips the
// rounding work of the general conversion.
std::size_t format_small_whole_number(float value, char* out) {
  std::size_t size = 0;
  if (std::signbit(value)) {
    out[size++] = '-';
  }
  return size + format_integer(static_cast<std::int32_t>(std::fabs(value)), out + size);
}

}  // namespace

std::size_t format_number(float value, char* out) {
  if (std::isnan(value)) {
    std::memcpy(out, "nan", 3);
    return 3;
  }
  if (is_small_whole_number(value)) {
    return format_small_whole_number(value, out);
  }
  // The exact binary value is rounded once, ties to even, as printf's "%.6g" does in the C locale.
  const auto result =
      compat::to_chars_general(out, out + number_text_capacity, static_cast<double>(value), 6);
  return widen_exponent(out, static_cast<std::size_t>(result.ptr - out));
}

std::size_t format_integer(std::int32_t value, char* out) {
  const auto result = std::to_chars(out, out + number_text_capacity, value);
  return static_cast<std::size_t>(result.ptr - out);
}

}  // namespace console
