// The arithmetic of the solving cycle, apart from the screens: every value they show, each
// rounded to single precision at the point where it is stored or written.
#pragma once

#include <limits>
#include <type_traits>

namespace solver {

// Intermediate results are carried in x87 extended precision (a 64-bit significand), in which
// b*b, 4*a*c, -b and a+a of single-precision values are exact; the discriminant, the square root
// and the roots are rounded to single precision only where they are stored or written. Where
// long double is not that format, double is the nearest substitute: the products stay exact.
using extended =
    std::conditional_t<std::numeric_limits<long double>::digits == 64, long double, double>;
static_assert(std::numeric_limits<extended>::digits >= 53);
#ifdef QUADRATIC_NEEDS_EXTENDED
// The Windows build (mingw-w64 on x86-64) has the x87 format, and must not lose it unnoticed.
static_assert(std::numeric_limits<long double>::digits == 64,
              "this build must give long double a 64-bit significand");
#endif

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

Solution solve(float a, float b, float c);

}  // namespace solver
