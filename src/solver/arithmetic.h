// The arithmetic of the solving cycle, apart from the screens: every value they show, each
// rounded to single precision at the point where it is stored or written.
#pragma once

// The native way's functions, found where solve_in is defined, as long double has no namespace
// of its own to find them in.
#include "extended_x87.h"

namespace solver {

// Chosen by the sign of the stored D; either zero gives one root.
enum class Roots { none, one, two };

// What a case does not show stays 0: with no root only D is set, with one root s and the
// numerators and x2 are not.
struct Solution {
  Roots roots = Roots::none;
  float D = 0;        // b*b - 4*a*c
  float minus_b = 0;  // negative zero for b = 0
  // a + a; beyond the single-precision range it is infinite, while the quotients, taken from
  // the unrounded sum, stay finite.
  float two_a = 0;
  // The square root of D. Rounded before it takes part in the numerators, so that they are the
  // ones the numbers shown beside them give.
  float s = 0;
  float plus_numerator = 0;   // s - b
  float minus_numerator = 0;  // -b - s
  // The one root, or (s - b) / (a + a). The quotients divide the unrounded numerator by the
  // unrounded a + a, not the two values shown.
  float x = 0;
  float x2 = 0;  // (-b - s) / (a + a)
};

// Intermediate results are carried in x87 extended precision (a 64-bit significand, rounding to
// nearest), in which b*b, 4*a*c, -b and a+a of single-precision values are exact; the
// discriminant, the square root and the roots are rounded to single precision only where they
// are stored or written. `Extended` is that format: long double where the machine has it
// (extended_x87.h), MPFR's emulation of it elsewhere (extended_mpfr.h), Boost's in the page
// (extended_boost.h). Each gives
// `Extended{float}`, + - * / and negation, `square_root`, `single`, the rounding to float, and
// `range_for`, what must be held while a solution is computed in it (for MPFR, x87's exponent
// range).
template <class Extended>
Solution solve_in(float a, float b, float c) {
  [[maybe_unused]] const auto range = range_for(Extended{});
  Solution solution;
  solution.D = single(Extended{b} * Extended{b} - (Extended{4.0F} * Extended{a}) * Extended{c});
  if (solution.D < 0) {
    solution.roots = Roots::none;
    return solution;
  }
  const Extended twice_a = Extended{a} + Extended{a};
  solution.minus_b = -b;
  solution.two_a = single(twice_a);
  if (solution.D == 0) {
    solution.roots = Roots::one;
    solution.x = single(-Extended{b} / twice_a);
    return solution;
  }
  // D > 0, plus infinity included.
  solution.roots = Roots::two;
  solution.s = single(square_root(Extended{solution.D}));
  const Extended plus_numerator = Extended{solution.s} - Extended{b};
  const Extended minus_numerator = -Extended{b} - Extended{solution.s};
  solution.plus_numerator = single(plus_numerator);
  solution.minus_numerator = single(minus_numerator);
  solution.x = single(plus_numerator / twice_a);
  solution.x2 = single(minus_numerator / twice_a);
  return solution;
}

// In the build's way: MPFR's where QUADRATIC_EXTENDED_MPFR is defined, Boost's in the page
// (QUADRATIC_EXTENDED_BOOST), x87's otherwise.
Solution solve(float a, float b, float c);

}  // namespace solver
