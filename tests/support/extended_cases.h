// The coefficients on which the ways of carrying the extended precision are compared, the same
// on every run and on every machine (the page's way is compared under node with the native one's
// answers), and a Solution's bits as text. Header-only, for the tests and for the program that
// writes the solutions (extended_solutions.cpp).
#pragma once

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>

#include "arithmetic.h"
#include "bit_cast.h"

namespace testing_support {

using solver::Solution;

struct Coefficients {
  float a;
  float b;
  float c;
};

inline std::string shown(const Coefficients& k) {
  std::ostringstream text;
  text << std::hexfloat << k.a << " " << k.b << " " << k.c << std::defaultfloat
       << std::setprecision(9) << " (" << k.a << " " << k.b << " " << k.c << ")";
  return text.str();
}

inline std::uint32_t bits(float value) { return compat::bit_cast<std::uint32_t>(value); }

inline bool same(const Solution& x87, const Solution& mpfr) {
  return x87.roots == mpfr.roots && bits(x87.D) == bits(mpfr.D) &&
         bits(x87.minus_b) == bits(mpfr.minus_b) && bits(x87.two_a) == bits(mpfr.two_a) &&
         bits(x87.s) == bits(mpfr.s) && bits(x87.plus_numerator) == bits(mpfr.plus_numerator) &&
         bits(x87.minus_numerator) == bits(mpfr.minus_numerator) && bits(x87.x) == bits(mpfr.x) &&
         bits(x87.x2) == bits(mpfr.x2);
}

inline std::string shown(const Solution& s) {
  std::ostringstream text;
  text << std::hexfloat << "roots " << static_cast<int>(s.roots) << " D " << s.D << " minus_b "
       << s.minus_b << " two_a " << s.two_a << " s " << s.s << " numerators " << s.plus_numerator
       << " " << s.minus_numerator << " x " << s.x << " x2 " << s.x2;
  return text.str();
}

// The random numbers are the same on every run, so that a failure can be run again, and with every
// compiler: each draw is a statement of its own, as the order in which a function's arguments or
// an operator's operands are drawn is the compiler's choice (g++ and clang differ).
class Generator {
 public:
  float any_finite() {
    for (;;) {
      const float value = compat::bit_cast<float>(static_cast<std::uint32_t>(engine_()));
      if (std::isfinite(value)) {
        return value;
      }
    }
  }
  // Exponent field 0: zeros of both signs and the subnormals.
  float subnormal() {
    return compat::bit_cast<float>(static_cast<std::uint32_t>(engine_()) & 0x807fffffU);
  }
  // Within a factor of 2^8 of the largest float, where a + a and the products leave its range.
  float huge() {
    const std::uint32_t exponent = 247 + static_cast<std::uint32_t>(below(8));
    const std::uint32_t sign_bit = sign();
    return compat::bit_cast<float>(sign_bit | exponent << 23 | mantissa());
  }
  float small_integer() { return static_cast<float>(below(41)) - 20; }
  // An odd whole number whose square needs 25 bits, times a power of two: its square lies
  // halfway between two floats.
  float tie_root(int power) {
    const int root = 4097 + 2 * static_cast<int>(below(700));
    const float sign_of_root = below(2) == 0 ? 1.0F : -1.0F;
    return std::ldexp(static_cast<float>(root), power) * sign_of_root;
  }
  float of_any_kind() {
    switch (below(5)) {
      case 0:
        return subnormal();
      case 1:
        return huge();
      case 2:
        return small_integer();
      case 3:
        return tie_root(static_cast<int>(below(120)) - 72);
      default:
        return any_finite();
    }
  }
  // A random float of [1, 2) with its sign.
  float significand() {
    const std::uint32_t sign_bit = sign();
    return compat::bit_cast<float>(sign_bit | 127U << 23 | mantissa());
  }
  // A float of [1, 2) with its sign, times 2 to a power within [lowest, highest].
  float scaled_significand(int lowest, int highest) {
    const float drawn = significand();
    return std::ldexp(drawn, power(lowest, highest));
  }
  int power(int lowest, int highest) {
    return lowest + static_cast<int>(below(static_cast<std::uint64_t>(highest - lowest + 1)));
  }

 private:
  std::uint64_t below(std::uint64_t bound) { return engine_() % bound; }
  std::uint32_t sign() { return below(2) == 0 ? 0 : 0x80000000U; }
  std::uint32_t mantissa() { return static_cast<std::uint32_t>(engine_()) & 0x7fffffU; }

  std::mt19937_64 engine_{20261221};
};

// Beside a tie: b*b is halfway between two floats and 4*a*c a fraction 2^-52 to 2^-68 of it, of
// either sign; or -4*a*c is the tie (12 times an odd number below 2^25 / 3) and b*b the fraction.
// Double keeps fractions down to 2^-53 and rounds smaller ones onto the tie; the 64-bit
// significand keeps them down to 2^-64.
inline Coefficients beside_a_tie(Generator& random) {
  const int fraction = random.power(52, 68);
  if (random.power(0, 1) == 0) {
    const float b = random.tie_root(random.power(-70, 50));
    const float a = random.scaled_significand(-40, 40);
    const double four_ac = static_cast<double>(b) * b * std::ldexp(1.0, -fraction);
    const float sign_of_c = random.power(0, 1) == 0 ? 1 : -1;
    return {a, b, static_cast<float>(four_ac / (4.0 * a)) * sign_of_c};
  }
  const int power = random.power(-30, 30);
  const float sign_of_a = random.power(0, 1) == 0 ? 1 : -1;
  const float a = std::ldexp(3.0F, power) * sign_of_a;
  const float odd = static_cast<float>(0x800001 + 2 * random.power(0, 0x155554));
  const float c = std::ldexp(odd, random.power(-30, 30)) * (a > 0 ? -1.0F : 1.0F);
  const double four_ac = 4.0 * a * c;
  const float b = static_cast<float>(std::sqrt(-four_ac * std::ldexp(1.0, -fraction)));
  const float sign_of_b = random.power(0, 1) == 0 ? 1 : -1;
  return {a, b * sign_of_b, c};
}

}  // namespace testing_support
