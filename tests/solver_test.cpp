// The arithmetic of both modes, value by value and bit for bit: the cases the program is known
// by, and cases built so that a wrong precision or a wrong rounding point changes a value that
// the screens show. The values that are not round numbers are written as hex float literals;
// each was worked out by hand in exact rational arithmetic, rounding where the program rounds.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

#include "arithmetic.h"

namespace {

using solver::Roots;
using solver::Solution;

constexpr float inf = std::numeric_limits<float>::infinity();

struct Case {
  const char* name;
  float a;
  float b;
  float c;
  Solution expected;  // only the values its case shows are compared
};

// Names the case in test reports.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const char* name(Roots roots) {
  switch (roots) {
    case Roots::none:
      return "no root";
    case Roots::one:
      return "one root";
    case Roots::two:
      return "two roots";
  }
  return "?";
}

std::string shown(float value) {
  std::ostringstream text;
  text << std::hexfloat << value << " (" << std::defaultfloat << std::setprecision(9) << value
       << ")";
  return text.str();
}

// Bit for bit, so that -0 is not 0.
void expect_same(const char* what, float actual, float expected) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(expected))
      << what << " is " << shown(actual) << ", expected " << shown(expected);
}

void expect_solution(const Case& c) {
  const Solution actual = solver::solve(c.a, c.b, c.c);
  const Solution& expected = c.expected;
  ASSERT_STREQ(name(actual.roots), name(expected.roots)) << "D is " << shown(actual.D);
  expect_same("D", actual.D, expected.D);
  if (expected.roots == Roots::none) {
    return;
  }
  expect_same("minus b", actual.minus_b, expected.minus_b);
  expect_same("two a", actual.two_a, expected.two_a);
  expect_same("x", actual.x, expected.x);
  if (expected.roots == Roots::one) {
    return;
  }
  expect_same("s", actual.s, expected.s);
  expect_same("plus numerator", actual.plus_numerator, expected.plus_numerator);
  expect_same("minus numerator", actual.minus_numerator, expected.minus_numerator);
  expect_same("x2", actual.x2, expected.x2);
}

const Case cases[] = {
    // The three cases as the screens know them.
    {"two_roots",
     1,
     -3,
     2,
     {.roots = Roots::two,
      .D = 1,
      .minus_b = 3,
      .two_a = 2,
      .s = 1,
      .plus_numerator = 4,
      .minus_numerator = 2,
      .x = 2,
      .x2 = 1}},
    {"two_roots_half",
     2,
     1,
     -1,
     {.roots = Roots::two,
      .D = 9,
      .minus_b = -1,
      .two_a = 4,
      .s = 3,
      .plus_numerator = 2,
      .minus_numerator = -4,
      .x = 0.5f,
      .x2 = -1}},
    {"one_root", 1, 2, 1, {.roots = Roots::one, .D = 0, .minus_b = -2, .two_a = 2, .x = -1}},
    {"no_root", 1, 0, 1, {.roots = Roots::none, .D = -4}},
    // Minus b of a zero b is negative zero, and so is the root it gives over a positive a + a;
    // over a negative a + a the root is +0. Computed as 0 - b, minus b would be +0.
    {"negative_zero_root",
     1,
     0,
     0,
     {.roots = Roots::one, .D = 0, .minus_b = -0.0f, .two_a = 2, .x = -0.0f}},
    {"positive_zero_root",
     -1,
     0,
     0,
     {.roots = Roots::one, .D = 0, .minus_b = -0.0f, .two_a = -2, .x = 0.0f}},
    {"negative_zero_minus_b",
     1,
     0,
     -4,
     {.roots = Roots::two,
      .D = 16,
      .minus_b = -0.0f,
      .two_a = 2,
      .s = 4,
      .plus_numerator = 4,
      .minus_numerator = -4,
      .x = 2,
      .x2 = -2}},
    // The difference -4e-60 is rounded to negative zero before the case is chosen, so there is
    // one root. Unrounded it would give no root; 4*a*c rounded to single precision would
    // underflow to 0 and make D +0.
    {"tiny_negative_difference",
     1e-30f,
     0,
     1e-30f,
     {.roots = Roots::one, .D = -0.0f, .minus_b = -0.0f, .two_a = 2 * 1e-30f, .x = -0.0f}},
    // b*b = 1e40 is beyond the single-precision range: D is inf, and so is its square root.
    {"infinite_discriminant",
     1,
     1e20f,
     1,
     {.roots = Roots::two,
      .D = inf,
      .minus_b = -1e20f,
      .two_a = 2,
      .s = inf,
      .plus_numerator = inf,
      .minus_numerator = -inf,
      .x = inf,
      .x2 = -inf}},
    // s is 14.8660688 and the second numerator -19.8660698 in single precision; dividing that
    // rounded numerator by 14 would give x2 = -0x1.6b43eap+0 (-1.41900504, written -1.41901),
    // not the quotient of the unrounded one, -1.41900492 (written -1.419).
    {"quotient_of_unrounded_numerator",
     7,
     5,
     -7,
     {.roots = Roots::two,
      .D = 221,
      .minus_b = -5,
      .two_a = 14,
      .s = 0x1.dbb6d6p+3f,
      .plus_numerator = 0x1.3bb6d6p+3f,
      .minus_numerator = -0x1.3ddb6cp+4f,
      .x = 0x1.68d0f4p-1f,
      .x2 = -0x1.6b43e8p+0f}},
    // a + a = 4e38 is beyond the single-precision range: two a is inf, while the quotients of
    // the unrounded a + a are 5e-20 and 0. D is b*b rounded, just under 1e38.
    {"two_a_beyond_range",
     2e38f,
     -1e19f,
     0,
     {.roots = Roots::two,
      .D = 0x1.2ced32p+126f,
      .minus_b = 1e19f,
      .two_a = inf,
      .s = 1e19f,
      .plus_numerator = 2 * 1e19f,
      .minus_numerator = 0,
      .x = 0x1.d83c96p-65f,
      .x2 = 0}},
    // The same with one root: -b / (a + a) = -2^127 / 2^128. The products b*b = 2^254 and
    // 4*a*c are beyond the single-precision range as well; rounded, they would give inf - inf.
    {"one_root_two_a_beyond_range",
     0x1p127f,
     0x1p127f,
     0x1p125f,
     {.roots = Roots::one, .D = 0, .minus_b = -0x1p127f, .two_a = inf, .x = -0.5f}},
    // b*b = 16785409 lies halfway between the floats 16785408 and 16785410; D = 16785409 + 1
    // is 16785410 exactly. With b*b rounded first, the tie goes to even, and 16785408 + 1 is a
    // tie again: D would be 16785408. The square root, 4097.000122, rounds to 4097, which makes
    // the first numerator 0; taken unrounded, s would give 0.000122 and x 0.000061.
    {"square_kept_unrounded",
     1,
     4097,
     -0.25f,
     {.roots = Roots::two,
      .D = 16785410,
      .minus_b = -4097,
      .two_a = 2,
      .s = 4097,
      .plus_numerator = 0,
      .minus_numerator = -8194,
      .x = 0,
      .x2 = -4097}},
};

class Solve : public ::testing::TestWithParam<Case> {};

TEST_P(Solve, GivesTheValuesShown) { expect_solution(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, Solve, ::testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Differences that need more than the 53-bit significand of double: the exact difference of
// two products lies just beside a tie of single precision, nearer than double can tell.
const Case extended_cases[] = {
    // b*b = 16785409 is a tie, as above; -4*a*c = 4e-10 breaks it upwards. Beside 2^24 double
    // loses 4e-10 and rounds the tie to even, 16785408.
    {"tie_broken_by_tiny_product",
     1,
     4097,
     -1e-10f,
     {.roots = Roots::two,
      .D = 16785410,
      .minus_b = -4097,
      .two_a = 2,
      .s = 4097,
      .plus_numerator = 0,
      .minus_numerator = -8194,
      .x = 0,
      .x2 = -4097}},
    // -4*a*c = 12 * 8388611 = 100663332 lies halfway between 100663328 and 100663336, and
    // b*b = 1e-10 breaks the tie upwards. In double the tie goes to even, 100663328, and s and
    // the roots follow it: s would be 10033.1113 and x 1672.18518.
    {"tie_broken_by_tiny_square",
     3,
     1e-5f,
     -8388611,
     {.roots = Roots::two,
      .D = 100663336,
      .minus_b = -1e-5f,
      .two_a = 6,
      .s = 0x1.3988e6p+13f,
      .plus_numerator = 0x1.3988e6p+13f,
      .minus_numerator = -0x1.3988e6p+13f,
      .x = 0x1.a20bdep+10f,
      .x2 = -0x1.a20bdep+10f}},
};

class SolveInExtended : public ::testing::TestWithParam<Case> {};

TEST_P(SolveInExtended, GivesTheValuesShown) { expect_solution(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, SolveInExtended, ::testing::ValuesIn(extended_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
