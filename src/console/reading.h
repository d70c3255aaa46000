// How typed characters become numbers: the same rules whatever the user's locale.
//
// A reading works on a stream of characters, one at a time, so that a source can be standard
// input, a string, or a generator of endless digits.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace console {

inline constexpr int end_of_input = -1;

enum class Reading {
  number,   // the target holds the value of the characters taken
  failed,   // the characters formed no complete number, or one out of range
  nothing,  // the input ended before anything but white space
};

// Where a reading takes its characters from: peek returns the next byte (0 to 255) without
// taking it, or end_of_input when there is none; advance takes the byte that peek returned.
template <class In>
concept Source = requires(In& in) {
  { in.peek() } -> std::same_as<int>;
  { in.advance() } -> std::same_as<void>;
};

// Reads one single-precision number: the value is rounded to double precision first and then
// to single precision, as a double-based reading followed by a conversion does.
template <Source In>
Reading scan_number(In& in, float& target);

// Reads one signed 32-bit integer: every digit is taken, and a value beyond the range gives the
// nearest limit and a failure.
template <Source In>
Reading scan_integer(In& in, std::int32_t& target);

// The bodies of the two readings, and what they are made of.
namespace detail {

constexpr bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

constexpr int digit_value(int c) { return c - '0'; }

// Decimal exponents are counted with saturation: this bound is far beyond any exponent that
// could change a result, and far from the limits of long long, so sums of two never overflow.
inline constexpr long long exponent_bound = 1'000'000'000'000'000LL;

constexpr long long clamped(long long value, long long bound) {
  return value > bound ? bound : value < -bound ? -bound : value;
}

constexpr long long saturated(long long value) { return clamped(value, exponent_bound); }

// A double halfway between two neighbours has at most 767 significant decimal digits, so the
// first 800 digits and whether any nonzero digit follows them decide the rounding of any number.
inline constexpr std::size_t kept_digits = 800;

// The significant digits of a decimal number, as 0.d1d2d3... times ten to the power exponent.
struct Decimal {
  std::array<char, kept_digits> digits;
  std::size_t count = 0;
  bool nonzero_beyond = false;
  long long exponent = 0;
};

template <Source In>
void skip_space(In& in) {
  while (is_space(in.peek())) {
    in.advance();
  }
}

// Takes an optional sign; returns whether it was a minus.
template <Source In>
bool take_sign(In& in) {
  const int c = in.peek();
  if (c == '+' || c == '-') {
    in.advance();
    return c == '-';
  }
  return false;
}

// Takes digits and at most one decimal point; returns whether any digit was taken.
template <Source In>
bool take_mantissa(In& in, Decimal& decimal) {
  bool any_digit = false;
  bool after_point = false;
  for (int c = in.peek();; c = in.peek()) {
    if (c == '.' && !after_point) {
      after_point = true;
    } else if (is_digit(c)) {
      any_digit = true;
      if (decimal.count == 0 && c == '0') {
        // A leading zero only moves the point.
        decimal.exponent = saturated(decimal.exponent - (after_point ? 1 : 0));
      } else {
        if (decimal.count < kept_digits) {
          decimal.digits[decimal.count++] = static_cast<char>(c);
        } else if (c != '0') {
          decimal.nonzero_beyond = true;
        }
        decimal.exponent = saturated(decimal.exponent + (after_point ? 0 : 1));
      }
    } else {
      return any_digit;
    }
    in.advance();
  }
}

// Takes "e" or "E", an optional sign and digits, after a mantissa with at least one digit.
// Returns false when an "e" is taken without a digit after it.
template <Source In>
bool take_exponent(In& in, long long& exponent) {
  const int mark = in.peek();
  if (mark != 'e' && mark != 'E') {
    return true;
  }
  in.advance();
  const bool negative = take_sign(in);
  if (!is_digit(in.peek())) {
    return false;
  }
  long long magnitude = 0;
  for (int c = in.peek(); is_digit(c); c = in.peek()) {
    magnitude = saturated(magnitude * 10 + digit_value(c));
    in.advance();
  }
  exponent = negative ? -magnitude : magnitude;
  return true;
}

// The nearest double to the decimal's magnitude; +infinity when it is beyond the double range.
double nearest_double(const Decimal& decimal);

float nearest_float(const Decimal& decimal, bool negative, bool& overflow);

}  // namespace detail

template <Source In>
Reading scan_number(In& in, float& target) {
  detail::skip_space(in);
  if (in.peek() == end_of_input) {
    return Reading::nothing;
  }
  const bool negative = detail::take_sign(in);
  detail::Decimal decimal;
  long long exponent = 0;
  if (!detail::take_mantissa(in, decimal) || !detail::take_exponent(in, exponent)) {
    target = 0;
    return Reading::failed;
  }
  decimal.exponent = detail::saturated(decimal.exponent + exponent);
  bool overflow = false;
  target = detail::nearest_float(decimal, negative, overflow);
  return overflow ? Reading::failed : Reading::number;
}

template <Source In>
Reading scan_integer(In& in, std::int32_t& target) {
  detail::skip_space(in);
  if (in.peek() == end_of_input) {
    return Reading::nothing;
  }
  const bool negative = detail::take_sign(in);
  if (!detail::is_digit(in.peek())) {
    target = 0;
    return Reading::failed;
  }
  constexpr long long beyond_range = 1LL << 32;
  long long magnitude = 0;
  for (int c = in.peek(); detail::is_digit(c); c = in.peek()) {
    if (magnitude < beyond_range) {
      magnitude = magnitude * 10 + detail::digit_value(c);
    }
    in.advance();
  }
  using limits = std::numeric_limits<std::int32_t>;
  const long long value = negative ? -magnitude : magnitude;
  if (value > limits::max() || value < limits::min()) {
    target = negative ? limits::min() : limits::max();
    return Reading::failed;
  }
  target = static_cast<std::int32_t>(value);
  return Reading::number;
}

}  // namespace console
