// The notebook's reading of an equation over arbitrary bytes: it ends (libFuzzer's -timeout and
// -rss_limit_mb hold it to its bounds), a problem is found within the line, and an equation read
// comes out in integer coefficients by steps that are equations again, each with the same
// coefficients once read (where the step is within the typed line's length).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exact.h"
#include "fuzz_check.h"

namespace {

using exact::EquationProblem;
using exact::EquationReading;
using exact::Rational;

// Whether a·x² + b·x + c of the two readings differ by a factor other than 0.
bool same_roots(const EquationReading& x, const EquationReading& y) {
  const Rational p[] = {x.a.value, x.b.value, x.c.value};
  const Rational q[] = {y.a.value, y.b.value, y.c.value};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      if (p[i] * q[j] != p[j] * q[i]) {
        return false;
      }
    }
  }
  return (p[0] == 0 && p[1] == 0 && p[2] == 0) == (q[0] == 0 && q[1] == 0 && q[2] == 0);
}

bool is_integer(const Rational& x) { return denominator(x) == 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const EquationReading reading = exact::read_equation(text);
  if (reading.problem != EquationProblem::none) {
    fuzz::check(reading.position <= text.size(), "a problem is found within the line");
    fuzz::check(reading.steps.empty(), "a line with a problem has no steps");
    return 0;
  }
  fuzz::check(!reading.steps.empty(), "the equation as read is the first step");
  fuzz::check(
      is_integer(reading.a.value) && is_integer(reading.b.value) && is_integer(reading.c.value),
      "the steps end in integer coefficients");
  for (const std::string& step : reading.steps) {
    const std::size_t colon = step.find(": ");
    const EquationReading again =
        exact::read_equation(colon == std::string::npos ? step : step.substr(colon + 2));
    // A step may write out a number typed with an exponent (7e6467) beyond the typed line's
    // limit of characters: that limit is the reader's, not the steps'.
    if (again.problem == EquationProblem::too_long) {
      continue;
    }
    fuzz::check(again.problem == EquationProblem::none, "each step is an equation that reads");
    fuzz::check(same_roots(reading, again), "each step keeps the roots");
  }
  return 0;
}
