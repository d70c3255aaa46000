// How the notebook writes integers, rationals and exponents.
#include <cstdint>
#include <limits>
#include <string>

#include "exact_parts.h"

namespace exact {

namespace {

using boost::multiprecision::denominator;
using boost::multiprecision::numerator;

constexpr const char* superscript_digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};

// x = ±N/10^places, for a finite decimal.
std::string decimal_text(const Rational& x) {
  Integer d = denominator(x);
  const unsigned twos = take_factor(d, 2);
  const unsigned fives = take_factor(d, 5);
  const unsigned places = std::max(twos, fives);
  const Integer scaled = magnitude(numerator(x)) * power_of_ten(places) / denominator(x);
  std::string digits = scaled.str();
  if (digits.size() <= places) {
    digits.insert(0, places + 1 - digits.size(), '0');
  }
  if (places > 0) {
    digits.insert(digits.size() - places, ",");
  }
  return (x < 0 ? "−" : "") + digits;
}

}  // namespace

unsigned take_factor(Integer& n, unsigned p) {
  if (n == 0) {
    return 0;
  }
  if (p == 2) {
    const unsigned times = boost::multiprecision::lsb(n);
    n >>= times;
    return times;
  }
  // A power of p that fits 64 bits goes out in one division.
  std::uint64_t power = p;
  unsigned exponent = 1;
  while (power <= std::numeric_limits<std::uint64_t>::max() / p) {
    power *= p;
    ++exponent;
  }
  unsigned times = 0;
  while (boost::multiprecision::integer_modulus(n, power) == 0) {
    n /= power;
    times += exponent;
  }
  while (boost::multiprecision::integer_modulus(n, p) == 0) {
    n /= p;
    ++times;
  }
  return times;
}

Integer magnitude(const Integer& n) { return n < 0 ? Integer(-n) : n; }

Rational magnitude(const Rational& x) { return x < 0 ? Rational(-x) : x; }

// By squaring.
Integer integer_power(unsigned base, unsigned n) {
  Integer power = 1;
  Integer square = base;
  for (; n > 0; n /= 2) {
    if (n % 2 == 1) {
      power *= square;
    }
    square *= square;
  }
  return power;
}

Integer power_of_ten(unsigned n) { return integer_power(10, n); }

Integer least_common_multiple(const Integer& m, const Integer& n) {
  Integer divisor;
  eval_gcd(divisor.backend(), m.backend(), n.backend());
  return m / divisor * n;
}

std::string integer_text(const Integer& n) {
  if (n < 0) {
    return "−" + Integer(-n).str();
  }
  return n.str();
}

std::string superscript(long n) {
  std::string text = n < 0 ? "⁻" : "";
  const std::string digits = std::to_string(n < 0 ? -n : n);
  for (const char c : digits) {
    text += superscript_digits[c - '0'];
  }
  return text;
}

bool is_finite_decimal(const Rational& x) {
  Integer d = denominator(x);
  take_factor(d, 2);
  take_factor(d, 5);
  return d == 1;
}

std::string rational_text(const Rational& x, bool decimals) {
  if (denominator(x) == 1) {
    return integer_text(numerator(x));
  }
  if (decimals && is_finite_decimal(x)) {
    return decimal_text(x);
  }
  return integer_text(numerator(x)) + "/" + denominator(x).str();
}

}  // namespace exact
