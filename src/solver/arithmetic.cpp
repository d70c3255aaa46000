#include "arithmetic.h"

#include <cmath>

namespace solver {

Solution solve(float a, float b, float c) {
  const auto single = [](extended value) { return static_cast<float>(value); };
  Solution solution;
  solution.D = single(extended{b} * extended{b} - (4 * extended{a}) * extended{c});
  if (solution.D < 0) {
    solution.roots = Roots::none;
    return solution;
  }
  const extended twice_a = extended{a} + extended{a};
  solution.minus_b = -b;
  solution.two_a = single(twice_a);
  if (solution.D == 0) {
    solution.roots = Roots::one;
    solution.x = single(-extended{b} / twice_a);
    return solution;
  }
  // D > 0, plus infinity included.
  solution.roots = Roots::two;
  solution.s = single(std::sqrt(extended{solution.D}));
  const extended plus_numerator = extended{solution.s} - extended{b};
  const extended minus_numerator = -extended{b} - extended{solution.s};
  solution.plus_numerator = single(plus_numerator);
  solution.minus_numerator = single(minus_numerator);
  solution.x = single(plus_numerator / twice_a);
  solution.x2 = single(minus_numerator / twice_a);
  return solution;
}

}  // namespace solver
