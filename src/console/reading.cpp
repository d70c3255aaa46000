#include "reading.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "float_chars.h"

namespace console::detail {

namespace {

// Any exponent beyond this makes every kept mantissa overflow or underflow a double, so the
// text handed to from_chars stays short however many exponent digits were typed.
constexpr long long conversion_exponent_bound = 100'000;

// 10^22 is the largest power of ten that is an exact double (5^22 < 2^53).
constexpr int largest_exact_power = 22;

constexpr auto exact_powers_of_ten = [] {
  std::array<double, largest_exact_power + 1> powers{};
  double power = 1;
  for (double& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

constexpr std::uint64_t largest_exact_integer = std::uint64_t{1} << 53;

// Nearly every number people type is short. When its digits, taken as an integer, and its power
// of ten are both exact doubles, one multiplication or division rounds the exact value once, to
// the nearest, as the conversion through from_chars does, but without writing and parsing a text.
// That holds only where double arithmetic is not carried in a wider format (as x87 code does).
bool nearest_double_directly(const Decimal& decimal, double& value) {
  if (FLT_EVAL_METHOD != 0 || decimal.count > std::numeric_limits<std::uint64_t>::digits10) {
    return false;
  }
  std::uint64_t integer = 0;
  for (std::size_t i = 0; i < decimal.count; ++i) {
    integer = integer * 10 + static_cast<std::uint64_t>(digit_value(decimal.digits[i]));
  }
  const long long power = decimal.exponent - static_cast<long long>(decimal.count);
  if (integer > largest_exact_integer || power < -largest_exact_power ||
      power > largest_exact_power) {
    return false;
  }
  const auto digits = static_cast<double>(integer);
  value = power < 0 ? digits / exact_powers_of_ten[static_cast<std::size_t>(-power)]
                    : digits * exact_powers_of_ten[static_cast<std::size_t>(power)];
  return true;
}

}  // namespace

double nearest_double(const Decimal& decimal) {
  double direct = 0;
  if (nearest_double_directly(decimal, direct)) {
    return direct;
  }
  char text[kept_digits + 32];
  char* end = text;
  *end++ = '0';
  *end++ = '.';
  std::memcpy(end, decimal.digits.data(), decimal.count);
  end += decimal.count;
  if (decimal.nonzero_beyond) {
    // Any nonzero digit beyond the kept ones rounds the same way as this one does.
    *end++ = '1';
  }
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, clamped(decimal.exponent, conversion_exponent_bound))
            .ptr;
  double value = 0;
  if (compat::from_chars(text, end, value).ec == std::errc::result_out_of_range) {
    // The mantissa lies in [0.1, 1), so only a positive exponent can overflow.
    return decimal.exponent > 0 ? HUGE_VAL : 0.0;
  }
  return value;
}

float nearest_float(const Decimal& decimal, bool negative, bool& overflow) {
  float magnitude = 0;
  if (decimal.count > 0) {
    magnitude = static_cast<float>(nearest_double(decimal));
  }
  overflow = std::isinf(magnitude);
  if (overflow) {
    magnitude = std::numeric_limits<float>::max();
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace console::detail
