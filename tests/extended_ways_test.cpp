// The two ways of carrying the extended precision, x87's long double and MPFR's emulation of it,
// give the same Solution bit for bit: on random coefficients of every kind a reading can give,
// and on coefficients built so that b*b - 4*a*c lies just beside a tie of single precision,
// where a narrower format (double) would round D the other way.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "arithmetic.h"
#include "extended_mpfr.h"

namespace {

using solver::Solution;

struct Coefficients {
  float a;
  float b;
  float c;
};

std::string shown(const Coefficients& k) {
  std::ostringstream text;
  text << std::hexfloat << k.a << " " << k.b << " " << k.c << std::defaultfloat
       << std::setprecision(9) << " (" << k.a << " " << k.b << " " << k.c << ")";
  return text.str();
}

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

bool same(const Solution& x87, const Solution& mpfr) {
  return x87.roots == mpfr.roots && bits(x87.D) == bits(mpfr.D) &&
         bits(x87.minus_b) == bits(mpfr.minus_b) && bits(x87.two_a) == bits(mpfr.two_a) &&
         bits(x87.s) == bits(mpfr.s) && bits(x87.plus_numerator) == bits(mpfr.plus_numerator) &&
         bits(x87.minus_numerator) == bits(mpfr.minus_numerator) && bits(x87.x) == bits(mpfr.x) &&
         bits(x87.x2) == bits(mpfr.x2);
}

std::string shown(const Solution& s) {
  std::ostringstream text;
  text << std::hexfloat << "roots " << static_cast<int>(s.roots) << " D " << s.D << " minus_b "
       << s.minus_b << " two_a " << s.two_a << " s " << s.s << " numerators " << s.plus_numerator
       << " " << s.minus_numerator << " x " << s.x << " x2 " << s.x2;
  return text.str();
}

// Compares the two ways on every triple `next` gives; fails with the first few that differ.
template <class Next>
void expect_same_ways(int count, Next next) {
  int differing = 0;
  for (int i = 0; i < count && differing < 5; ++i) {
    const Coefficients k = next();
    const Solution x87 = solver::solve_in<long double>(k.a, k.b, k.c);
    const Solution mpfr = solver::solve_in<solver::mpfr_extended>(k.a, k.b, k.c);
    if (!same(x87, mpfr)) {
      ++differing;
      ADD_FAILURE() << "a b c = " << shown(k) << "\n  x87:  " << shown(x87)
                    << "\n  MPFR: " << shown(mpfr);
    }
  }
}

// The random numbers are the same on every run, so that a failure can be run again.
class Generator {
 public:
  float any_finite() {
    for (;;) {
      const float value = std::bit_cast<float>(static_cast<std::uint32_t>(engine_()));
      if (std::isfinite(value)) {
        return value;
      }
    }
  }
  // Exponent field 0: zeros of both signs and the subnormals.
  float subnormal() {
    return std::bit_cast<float>(static_cast<std::uint32_t>(engine_()) & 0x807fffffU);
  }
  // Within a factor of 2^8 of the largest float, where a + a and the products leave its range.
  float huge() {
    const std::uint32_t exponent = 247 + static_cast<std::uint32_t>(below(8));
    return std::bit_cast<float>(sign() | exponent << 23 | mantissa());
  }
  float small_integer() { return static_cast<float>(below(41)) - 20; }
  // An odd whole number whose square needs 25 bits, times a power of two: its square lies
  // halfway between two floats.
  float tie_root(int power) {
    const int root = 4097 + 2 * static_cast<int>(below(700));
    return std::ldexp(static_cast<float>(root), power) * (below(2) == 0 ? 1.0F : -1.0F);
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
  float significand() { return std::bit_cast<float>(sign() | 127U << 23 | mantissa()); }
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
Coefficients beside_a_tie(Generator& random) {
  const int fraction = random.power(52, 68);
  if (random.power(0, 1) == 0) {
    const float b = random.tie_root(random.power(-70, 50));
    const float a = std::ldexp(random.significand(), random.power(-40, 40));
    const double four_ac = static_cast<double>(b) * b * std::ldexp(1.0, -fraction);
    const float c = static_cast<float>(four_ac / (4.0 * a)) * (random.power(0, 1) == 0 ? 1 : -1);
    return {a, b, c};
  }
  const int power = random.power(-30, 30);
  const float a = std::ldexp(3.0F, power) * (random.power(0, 1) == 0 ? 1 : -1);
  const float odd = static_cast<float>(0x800001 + 2 * random.power(0, 0x155554));
  const float c = std::ldexp(odd, random.power(-30, 30)) * (a > 0 ? -1.0F : 1.0F);
  const double four_ac = 4.0 * a * c;
  const float b = static_cast<float>(std::sqrt(-four_ac * std::ldexp(1.0, -fraction)));
  return {a, b * (random.power(0, 1) == 0 ? 1 : -1), c};
}

// D as it would come out in double: b*b and 4*a*c exact, the difference rounded to 53 bits. The
// stores are volatile so that i386, which carries double expressions in x87 registers, rounds
// them too.
float discriminant_in_double(const Coefficients& k) {
  const volatile double difference = static_cast<double>(k.b) * k.b - 4.0 * k.a * k.c;
  const volatile float discriminant = static_cast<float>(difference);
  return discriminant;
}

TEST(ExtendedWays, AgreeOnCoefficientsOfEveryKind) {
  Generator random;
  expect_same_ways(2'000'000, [&] {
    float a = random.of_any_kind();
    if (a == 0) {
      a = 1;  // a = 0 is rejected before anything is computed
    }
    return Coefficients{a, random.of_any_kind(), random.of_any_kind()};
  });
}

TEST(ExtendedWays, AgreeBesideTiesOfSinglePrecision) {
  Generator random;
  int rounded_otherwise_in_double = 0;
  constexpr int count = 500'000;
  expect_same_ways(count, [&] {
    const Coefficients k = beside_a_tie(random);
    const Solution extended = solver::solve_in<long double>(k.a, k.b, k.c);
    rounded_otherwise_in_double += bits(discriminant_in_double(k)) != bits(extended.D);
    return k;
  });
  // The cases must reach what they are built for. Not all do: where the tiny part breaks the
  // tie towards the even neighbour, double's rounding to even lands there too, and fractions
  // below 2^-64 are lost in either format.
  EXPECT_GT(rounded_otherwise_in_double, count / 4)
      << "too few of the built cases lie beside a tie where double rounds D otherwise";
}

// The quotients divide by the unrounded a + a: with a near the largest float, two a is infinite
// while the roots are finite.
TEST(ExtendedWays, AgreeWhereTwoABeyondRange) {
  Generator random;
  expect_same_ways(200'000, [&] {
    const float a = std::ldexp(random.significand(), 127);
    const float b = std::ldexp(random.significand(), random.power(60, 127));
    const float c = std::ldexp(random.significand(), random.power(-40, 0));
    return Coefficients{a, b, c};
  });
}

// The two examples by which the difference was found: x87 gives D = 2.45017e-041 and x1 =
// -57.0529 for the first, D = 315985 for the second; double gives 2.45003e-041, 57.0529 and
// 315984.
TEST(ExtendedWays, AgreeOnTheExamplesDoubleGetsWrong) {
  const Coefficients examples[] = {{-6.19442433e-28F, 4.94984879e-21F, 9.31886224e-33F},
                                   {-1010.99164F, -562.125F, 3.8307353e-15F}};
  int index = 0;
  expect_same_ways(2, [&] { return examples[index++]; });
  for (const Coefficients& k : examples) {
    EXPECT_NE(bits(discriminant_in_double(k)), bits(solver::solve_in<long double>(k.a, k.b, k.c).D))
        << shown(k);
  }
}

// The value of an MPFR one in x87's format: exact, as both have 64-bit significands and x87's
// range.
long double in_x87(const solver::mpfr_extended& value) {
  const long double sign = value.kind < 0 ? -1 : 1;
  switch (std::abs(value.kind)) {
    case MPFR_NAN_KIND:
      return std::numeric_limits<long double>::quiet_NaN();
    case MPFR_INF_KIND:
      return sign * std::numeric_limits<long double>::infinity();
    case MPFR_ZERO_KIND:
      return sign * 0.0L;
    default:
      break;
  }
  long double significand = 0;
  for (auto limb = std::rbegin(value.significand); limb != std::rend(value.significand); ++limb) {
    significand = std::ldexp(significand, GMP_NUMB_BITS) + static_cast<long double>(*limb);
  }
  return sign * std::ldexp(significand, static_cast<int>(value.exponent - 64));
}

// MPFR keeps no sign for a NaN.
bool same_value(long double x87, long double mpfr) {
  return (std::isnan(x87) && std::isnan(mpfr)) ||
         (x87 == mpfr && std::signbit(x87) == std::signbit(mpfr));
}

// Walks of random operations on the value the last one gave, each down through x87's subnormals
// to zero or up past its largest value, where the solver never goes; every result is compared
// exactly. Products and quotients mostly take a float that moves the value 64 to 127 binades on
// its walk's way (0 to 3 near the ends of x87's range, so that every binade there is met); some
// take a float of any kind, or on the way up the value itself (on the way down, its square would
// leap over the subnormals). Sums and differences take the value's own product by a float of
// [1, 2) or (-2, -1], or by one of any kind.
void expect_same_operations_at_the_edges() {
  using solver::square_root;
  enum Operation { add, subtract, multiply, divide, negate, root };
  enum Operand { of_any_kind, itself, onward };
  Generator random;
  int subnormal = 0;
  int overflowed = 0;
  int differing = 0;
  long double x87 = 0;
  solver::mpfr_extended mpfr;
  int way = 1;
  for (int i = 0; i < 300'000 && differing < 5; ++i) {
    if (!std::isfinite(x87) || x87 == 0) {
      const float start = random.of_any_kind();
      x87 = start;
      mpfr = solver::mpfr_extended{start};
      way = random.power(0, 1) == 0 ? -1 : 1;
    }
    // Mostly products and quotients, which move the value on; a square root halves the
    // exponent, rare enough that the walks reach their ends.
    constexpr Operation operations[] = {add,      subtract, negate, multiply,
                                        multiply, multiply, divide, divide};
    const int chosen = random.power(0, 1023);
    const Operation operation = chosen == 0 ? root : operations[chosen % 8];
    const bool near_an_end = std::abs(std::ilogb(x87)) > 16'000;
    const auto taken = near_an_end ? onward : static_cast<Operand>(std::min(random.power(0, 7), 2));
    const int binades = way * (operation == divide ? -1 : 1) *
                        (near_an_end ? random.power(0, 3) : random.power(64, 127));
    const float other =
        taken == of_any_kind ? random.of_any_kind() : std::ldexp(random.significand(), binades);
    long double x87_operand = other;
    solver::mpfr_extended mpfr_operand{other};
    if (operation == add || operation == subtract) {
      const float factor = taken == of_any_kind ? other : random.significand();
      x87_operand = x87 * factor;
      mpfr_operand = mpfr * solver::mpfr_extended{factor};
    } else if (operation == multiply && taken == itself && way > 0) {
      x87_operand = x87;
      mpfr_operand = mpfr;
    }
    const auto apply = [operation](auto value, auto operand) {
      switch (operation) {
        case add:
          return value + operand;
        case subtract:
          return value - operand;
        case multiply:
          return value * operand;
        case divide:
          return value / operand;
        case negate:
          return -value;
        case root:
          break;
      }
      return square_root(value);
    };
    const long double x87_before = x87;
    x87 = apply(x87, x87_operand);
    mpfr = apply(mpfr, mpfr_operand);
    subnormal += std::fpclassify(x87) == FP_SUBNORMAL;
    overflowed += std::isinf(x87) && std::isfinite(x87_before) && std::isfinite(x87_operand);
    if (!same_value(x87, in_x87(mpfr))) {
      ++differing;
      ADD_FAILURE() << std::hexfloat << "operation " << operation << " on " << x87_before << " and "
                    << x87_operand << "\n  x87:  " << x87 << "\n  MPFR: " << in_x87(mpfr);
    }
  }
  // The walks must reach the edges they are made for.
  EXPECT_GT(subnormal, 200) << "too few results among x87's subnormals";
  EXPECT_GT(overflowed, 200) << "too few results past x87's largest value";
}

// Under a range narrower than x87's, set by the thread: without an x87_range alive each
// operation sets x87's range for itself, and the thread's comes back after it; with one held,
// they all share it, and the thread's comes back when it ends.
TEST(ExtendedWays, AgreeOnOperationsAtTheEdgesOfTheRange) {
  const mpfr_exp_t smallest = mpfr_get_emin();
  const mpfr_exp_t largest = mpfr_get_emax();
  ASSERT_EQ(mpfr_set_emin(-1000), 0);
  ASSERT_EQ(mpfr_set_emax(1000), 0);
  expect_same_operations_at_the_edges();
  EXPECT_EQ(mpfr_get_emin(), -1000);
  EXPECT_EQ(mpfr_get_emax(), 1000);
  {
    const solver::x87_range range;
    expect_same_operations_at_the_edges();
  }
  EXPECT_EQ(mpfr_get_emin(), -1000);
  EXPECT_EQ(mpfr_get_emax(), 1000);
  mpfr_set_emin(smallest);
  mpfr_set_emax(largest);
}

}  // namespace
