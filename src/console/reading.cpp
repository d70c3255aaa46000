#include "reading.h"

#include <cmath>
#include <cstring>
#include <system_error>

namespace console::detail {

namespace {

// Any exponent beyond this makes every kept mantissa overflow or underflow a double, so the
// text handed to from_chars stays short however many exponent digits were typed.
constexpr long long conversion_exponent_bound = 100'000;

}  // namespace

double nearest_double(const Decimal& decimal) {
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
  if (std::from_chars(text, end, value).ec == std::errc::result_out_of_range) {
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
