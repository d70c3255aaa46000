// The ways of carrying the extended precision, x87's long double, MPFR's emulation of it and
// Boost's (the page's), give the same Solution bit for bit: on random coefficients of every kind a
// reading can give, and on coefficients built so that b*b - 4*a*c lies just beside a tie of single
// precision, where a narrower format (double) would round D the other way.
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
#include <vector>

#include "arithmetic.h"
#include "extended_boost.h"
#include "extended_cases.h"
#include "extended_mpfr.h"

namespace {

using solver::Solution;
using testing_support::beside_a_tie;
using testing_support::bits;
using testing_support::Coefficients;
using testing_support::Generator;
using testing_support::same;
using testing_support::shown;

// Compares one way with x87's on every triple of `cases`; fails with the first few that differ.
template <class Way>
void expect_same_as_x87(const char* name, const std::vector<Coefficients>& cases) {
  int differing = 0;
  for (const Coefficients& k : cases) {
    const Solution x87 = solver::solve_in<long double>(k.a, k.b, k.c);
    const Solution other = solver::solve_in<Way>(k.a, k.b, k.c);
    if (!same(x87, other)) {
      ADD_FAILURE() << "a b c = " << shown(k) << "\n  x87:   " << shown(x87) << "\n  " << name
                    << ": " << shown(other);
      if (++differing == 5) {
        return;
      }
    }
  }
}

// Compares MPFR's way and Boost's with x87's on `count` triples that `next` gives.
template <class Next>
void expect_same_ways(int count, Next next) {
  std::vector<Coefficients> cases;
  cases.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    cases.push_back(next());
  }
  expect_same_as_x87<solver::mpfr_extended>("MPFR ", cases);
  expect_same_as_x87<solver::boost_extended>("Boost", cases);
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
    const float a = random.scaled_significand(127, 127);
    const float b = random.scaled_significand(60, 127);
    const float c = random.scaled_significand(-40, 0);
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

namespace boost_limits {

using solver::boost_extended;

int significant_bits(const boost_extended& value) {
  const auto& significand = value.value.backend().bits();
  return 64 - static_cast<int>(boost::multiprecision::backends::eval_lsb(significand));
}

bool is_finite_nonzero(const boost_extended& value) {
  return boost::multiprecision::isfinite(value.value) && value.value != 0;
}

// What solve_in asked of Boost's way: the widest operand of + and - and the exponents of every
// value it made.
struct Reach {
  int widest_sum_operand = 0;
  int lowest_exponent = 0;
  int highest_exponent = 0;
};

Reach reach;

void note(const boost_extended& value) {
  if (is_finite_nonzero(value)) {
    const int exponent = value.value.backend().exponent();
    reach.lowest_exponent = std::min(reach.lowest_exponent, exponent);
    reach.highest_exponent = std::max(reach.highest_exponent, exponent);
  }
}

void note_sum_operand(const boost_extended& value) {
  if (is_finite_nonzero(value)) {
    reach.widest_sum_operand = std::max(reach.widest_sum_operand, significant_bits(value));
  }
  note(value);
}

// Boost's way, watched: every value made and every operand of + and - is noted in `reach`.
struct watched {
  watched() = default;
  explicit watched(float value) : inner(value) { note(inner); }
  explicit watched(const boost_extended& value) : inner(value) { note(inner); }
  boost_extended inner;
};

watched operator+(const watched& left, const watched& right) {
  note_sum_operand(left.inner);
  note_sum_operand(right.inner);
  return watched{left.inner + right.inner};
}
watched operator-(const watched& left, const watched& right) {
  note_sum_operand(left.inner);
  note_sum_operand(right.inner);
  return watched{left.inner - right.inner};
}
watched operator*(const watched& left, const watched& right) {
  return watched{left.inner * right.inner};
}
watched operator/(const watched& left, const watched& right) {
  return watched{left.inner / right.inner};
}
watched operator-(const watched& value) { return watched{-value.inner}; }
watched square_root(const watched& value) { return watched{solver::square_root(value.inner)}; }
float single(const watched& value) { return solver::single(value.inner); }
solver::no_boost_range range_for(const watched& /*kind_of_value*/) { return {}; }

// solve_in keeps within the limits of Boost's way on coefficients of every kind, at the largest
// and smallest floats and beside ties: its sums take operands of at most 48 significant bits, so
// that none is odd at the 64th, and its values stay within 2^-300 and 2^300, far from x87's
// subnormals.
TEST(ExtendedWays, SolverKeepsWithinTheLimitsOfBoostsWay) {
  reach = {};
  Generator random;
  for (int i = 0; i < 300'000; ++i) {
    Coefficients k =
        i % 2 == 0 ? Coefficients{random.of_any_kind(), random.of_any_kind(), random.of_any_kind()}
                   : beside_a_tie(random);
    if (k.a == 0) {
      k.a = 1;
    }
    static_cast<void>(solver::solve_in<watched>(k.a, k.b, k.c));
  }
  for (const float extreme : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::denorm_min()}) {
    static_cast<void>(solver::solve_in<watched>(extreme, extreme, -extreme));
    static_cast<void>(
        solver::solve_in<watched>(extreme, std::numeric_limits<float>::denorm_min(), extreme));
  }
  EXPECT_LE(reach.widest_sum_operand, 48);
  EXPECT_LT(reach.widest_sum_operand, boost_extended::widest_safe_sum_operand);
  EXPECT_GE(reach.lowest_exponent, -300);
  EXPECT_LE(reach.highest_exponent, 300);
  // The watch must see what it is for: floats' products and the smallest subnormals.
  EXPECT_EQ(reach.widest_sum_operand, 48);
  EXPECT_LT(reach.lowest_exponent, -290);
}

// The limits are real, as the type says: a result below x87's smallest normal value is lost where
// x87 keeps it, and the difference of an odd 64-bit significand and one 65 binades lower rounds
// wrongly. Beyond them Boost's way is no x87, and the solver must not go there.
TEST(ExtendedWays, BoostsWayHasTheLimitsItNames) {
  const long double smallest_normal = std::numeric_limits<long double>::min();
  const long double x87_subnormal = smallest_normal / 8;
  const boost_extended boost_subnormal =
      boost_extended{boost_extended::format{smallest_normal}} / boost_extended{8.0F};
  EXPECT_NE(x87_subnormal, 0);
  EXPECT_FALSE(boost_extended::has_subnormals);
  EXPECT_NE(boost_subnormal.value.convert_to<long double>(), x87_subnormal);

  std::mt19937_64 engine(65);
  int misrounded = 0;
  for (int i = 0; i < 10'000; ++i) {
    const long double larger =
        std::ldexp(static_cast<long double>(engine() | 1U | 1ULL << 63), -63);
    const long double smaller = std::ldexp(static_cast<long double>(engine() | 1ULL << 63),
                                           -63 - boost_extended::exponent_difference_misrounded);
    const boost_extended difference = boost_extended{boost_extended::format{larger}} -
                                      boost_extended{boost_extended::format{smaller}};
    misrounded += difference.value.convert_to<long double>() != larger - smaller;
  }
  EXPECT_GT(misrounded, 0);
}

}  // namespace boost_limits

}  // namespace
