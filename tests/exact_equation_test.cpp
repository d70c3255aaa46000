// The reading of a typed equation: random equations (seeded, so every run sees the same), built
// as text together with their polynomial in the tests' own arithmetic, read into coefficients
// that give the same roots, by steps that each keep them; and the problems a line may have, each
// found where it is.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "exact.h"
#include "solution_steps.h"

namespace {

using exact::EquationProblem;
using Integer = boost::multiprecision::cpp_int;
using Rational = boost::multiprecision::cpp_rational;
using exact::read_equation;
using solution_steps::proportional;
using solution_steps::times;

// A polynomial, coefficient k of the k-th power, in the tests' own arithmetic.
using Polynomial = std::vector<Rational>;

Polynomial sum(Polynomial p, const Polynomial& q, int sign = 1) {
  p.resize(std::max(p.size(), q.size()));
  for (std::size_t k = 0; k < q.size(); ++k) {
    p[k] += sign * q[k];
  }
  while (!p.empty() && p.back() == 0) {
    p.pop_back();
  }
  return p;
}

// Text typed and the polynomial it stands for.
struct Typed {
  std::string text;
  Polynomial value;
};

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // A number as typed, without a sign: 7, 7/3, 2,5 or 0.25.
  Typed number() {
    const int n = below(30) + 1;
    switch (below(4)) {
      case 0: {
        const int d = below(9) + 1;
        return {std::to_string(n) + "/" + std::to_string(d), {Rational(n, d)}};
      }
      case 1:
        return {std::to_string(n / 10) + (below(2) != 0 ? "," : ".") + std::to_string(n % 10),
                {Rational(n, 10)}};
      default:
        return {std::to_string(n), {Rational(n)}};
    }
  }

  Typed letter() { return {letter_, {0, 1}}; }

  // (a·x + b), (x − b), or a bracket of numbers.
  Typed bracket() {
    const Typed a = number();
    const Typed b = number();
    const bool minus = below(2) != 0;
    const std::string sign = minus ? (below(2) != 0 ? " − " : " - ") : " + ";
    if (below(5) == 0) {
      return {"(" + a.text + sign + b.text + ")", sum(a.value, b.value, minus ? -1 : 1)};
    }
    const bool plain = below(2) != 0;
    const Typed x = letter();
    const Typed left = plain ? x : Typed{a.text + x.text, times(a.value, x.value)};
    return {"(" + left.text + sign + b.text + ")", sum(left.value, b.value, minus ? -1 : 1)};
  }

  // One factor: a number, the unknown, a bracket, or one of them squared (or cubed).
  Typed factor(bool first) {
    Typed base;
    switch (below(first ? 3 : 2)) {
      case 0:
        base = letter();
        break;
      case 1:
        base = bracket();
        break;
      default:
        base = number();
        break;
    }
    switch (below(8)) {
      case 0:
        return {base.text + "²", times(base.value, base.value)};
      case 1:
        return {base.text + "^2", times(base.value, base.value)};
      case 2:
        return {base.text + "³", times(base.value, times(base.value, base.value))};
      default:
        return base;
    }
  }

  // A product of one to three factors, perhaps divided by a number.
  Typed term() {
    Typed result = factor(true);
    const int more = below(3);
    for (int i = 0; i < more; ++i) {
      const Typed next = factor(false);
      const bool explicit_sign = below(3) == 0 || next.text[0] < 'A';
      result.text += explicit_sign ? (below(2) != 0 ? "·" : "*") : "";
      result.text += next.text;
      result.value = times(result.value, next.value);
    }
    if (below(4) == 0) {
      const int d = below(6) + 2;
      result.text += "/" + std::to_string(d);
      result = {result.text, times(result.value, {Rational(1, d)})};
    }
    return result;
  }

  Typed side() {
    Typed result{"", {}};
    const int terms = below(3) + 1;
    for (int i = 0; i < terms; ++i) {
      const bool minus = below(3) == 0;
      const Typed next = term();
      result.text += i == 0 ? (minus ? "-" : "") : (minus ? " - " : " + ");
      result.text += next.text;
      result.value = sum(result.value, next.value, minus ? -1 : 1);
    }
    return result;
  }

  // An equation and its polynomial, left side less right.
  Typed equation() {
    letter_ = below(4) == 0 ? "t" : (below(3) == 0 ? "х" : "x");
    const Typed left = side();
    if (below(5) == 0) {
      return {left.text, left.value};
    }
    const Typed right = side();
    return {left.text + " = " + right.text, sum(left.value, right.value, -1)};
  }

 private:
  std::mt19937_64 random_;
  std::string letter_ = "x";
};

std::size_t degree_of(const Polynomial& p) { return p.empty() ? 0 : p.size() - 1; }

// a·x² + b·x + c as the reading gives it.
Polynomial read_polynomial(const exact::EquationReading& reading) {
  return sum({exact_field::in_field(reading.c.value), exact_field::in_field(reading.b.value),
              exact_field::in_field(reading.a.value)},
             {});
}

// The equation a step line ends with: after the words of its step, the text past ": ".
std::string equation_of_step(const std::string& line) {
  const auto colon = line.find(": ");
  return colon == std::string::npos ? line : line.substr(colon + 2);
}

TEST(TypedEquations, ReadIntoTheSameRootsByStepsThatKeepThem) {
  Generator generate(2027);
  int quadratic = 0;
  int beyond = 0;
  for (int i = 0; i < 5'000; ++i) {
    const Typed typed = generate.equation();
    SCOPED_TRACE(typed.text);
    const exact::EquationReading reading = read_equation(typed.text);
    if (degree_of(typed.value) > 2) {
      ASSERT_EQ(reading.problem, EquationProblem::degree_above_two);
      EXPECT_EQ(reading.degree, degree_of(typed.value));
      ++beyond;
      continue;
    }
    ASSERT_EQ(reading.problem, EquationProblem::none) << "at " << reading.position;
    EXPECT_TRUE(proportional(typed.value, read_polynomial(reading)));
    for (const Rational& c : read_polynomial(reading)) {
      EXPECT_EQ(denominator(c), 1) << "the coefficients are cleared of fractions";
    }
    for (const std::string& step : reading.steps) {
      SCOPED_TRACE(step);
      const exact::EquationReading again = read_equation(equation_of_step(step));
      ASSERT_EQ(again.problem, EquationProblem::none) << "at " << again.position;
      EXPECT_TRUE(proportional(typed.value, read_polynomial(again)));
    }
    if (degree_of(typed.value) == 2) {
      ++quadratic;
      int checked = 0;
      for (const std::string& wrong : solution_steps::wrong_lines(
               exact::equation_solution_lines(reading), typed.value, reading.letter, checked)) {
        ADD_FAILURE() << wrong;
      }
      EXPECT_GE(checked, 1);
    }
  }
  // The generator reaches both kinds often enough for the loop to mean something.
  EXPECT_GT(quadratic, 500);
  EXPECT_GT(beyond, 100);
}

// Each problem, and the character it is found at.
struct Problem {
  const char* text;
  EquationProblem problem;
  std::size_t position;
};

void PrintTo(const Problem& problem, std::ostream* out) { *out << problem.text; }

class TypedProblems : public ::testing::TestWithParam<Problem> {};

TEST_P(TypedProblems, AreFoundWhereTheyAre) {
  const exact::EquationReading reading = read_equation(GetParam().text);
  EXPECT_EQ(reading.problem, GetParam().problem);
  EXPECT_EQ(reading.position, GetParam().position);
  EXPECT_TRUE(reading.steps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Each, TypedProblems,
    ::testing::Values(Problem{"(x + 1 = 0", EquationProblem::unbalanced_bracket, 0},
                      Problem{"x + 1) = (0", EquationProblem::unbalanced_bracket, 5},
                      Problem{"x = 1 = 2", EquationProblem::two_equals, 6},
                      Problem{"= 5", EquationProblem::empty_side, 0},
                      Problem{"x² = ", EquationProblem::empty_side, 6},
                      Problem{"x² + y = 0", EquationProblem::two_letters, 6},
                      Problem{"x² + х = 0", EquationProblem::two_letters, 6},
                      Problem{"b² = 4", EquationProblem::reserved_letter, 0},
                      Problem{"2/(x + 1) = 1", EquationProblem::unknown_in_denominator, 3},
                      Problem{"2^x = 4", EquationProblem::unknown_in_exponent, 2},
                      Problem{"2^(1 + x) = 4", EquationProblem::unknown_in_exponent, 7},
                      Problem{"√x = 2", EquationProblem::unknown_under_root, 0},
                      Problem{"x² = 1 + sqrt (2 + х)", EquationProblem::unknown_under_root, 10},
                      Problem{"x² = √((1)(2)) + x", EquationProblem::root_of_number, 6},
                      Problem{"s² = sqrt 2", EquationProblem::root_of_number, 6},
                      Problem{"x^11 = 1", EquationProblem::power_too_large, 2},
                      Problem{"x^-2 = 1", EquationProblem::bad_exponent, 2},
                      Problem{"x²^2 = 1", EquationProblem::power_of_power, 3},
                      Problem{"x¹¹ = 1", EquationProblem::power_too_large, 1},
                      Problem{"x/(2 - 2) = 1", EquationProblem::division_by_zero, 2},
                      Problem{"x2 = 1", EquationProblem::missing_sign, 1},
                      Problem{"x + = 1", EquationProblem::expected_operand, 4},
                      Problem{"x() = 1", EquationProblem::expected_operand, 2},
                      Problem{"x ≥ 1", EquationProblem::unknown_character, 2},
                      Problem{"1/0x = 1", EquationProblem::number_not_read, 0},
                      Problem{"x³ + x = 0", EquationProblem::degree_above_two, 0},
                      Problem{"x² = x·x·x − 1", EquationProblem::degree_above_two, 6},
                      Problem{"(((x + 1)^10)^10)^10 = 0", EquationProblem::too_complex, 1},
                      // A part beyond the highest power, even one that cancels, could not be
                      // written out in a step that reads again.
                      Problem{"xxxxxxxxxxx = xxxxxxxxxxx + 1", EquationProblem::too_complex, 10}));

TEST(TypedEquations, AreBoundedInLengthAndWork) {
  std::string long_line = "x";
  while (long_line.size() + 2 <= exact::max_equation_characters) {
    long_line += "+x";
  }
  EXPECT_EQ(read_equation(long_line).problem, EquationProblem::none);
  EXPECT_EQ(read_equation(long_line + "+x").problem, EquationProblem::too_long);
  std::string deep(101, '(');
  EXPECT_EQ(read_equation(deep + "x" + std::string(101, ')')).problem,
            EquationProblem::too_complex);
  // Powers of numbers multiply the sizes of their digits: beyond the budget, not beyond memory.
  std::string tower = "9";
  for (int i = 0; i < 8; ++i) {
    tower = "(" + tower + ")^10";
  }
  EXPECT_EQ(read_equation(tower + "x = 1").problem, EquationProblem::too_complex);
}

// The first steps of the textbook's exercises, one line each, only where they change something.
TEST(TypedEquations, StepsAreTheSchools) {
  EXPECT_EQ(read_equation("x^2/3 - x/2 = 1").steps,
            (std::vector<std::string>{"x²/3 − x/2 = 1", "Умножим обе части на 6: 2x² − 3x = 6",
                                      "Перенесём все члены в левую часть: 2x² − 3x − 6 = 0"}));
  EXPECT_EQ(read_equation("  -3x^2+12x =0").steps,
            (std::vector<std::string>{"−3x² + 12x = 0", "Умножим обе части на −1: 3x² − 12x = 0",
                                      "Разделим обе части на 3: x² − 4x = 0"}));
  // Divisions go from left to right, a fraction typed after '/' too: x/1/3 is x/3.
  EXPECT_EQ(
      read_equation("x/1/3 + 2/3x = 1").steps,
      (std::vector<std::string>{
          "x/1/3 + (2/3)x = 1", "Упростим: x/3 + 2x/3 = 1", "Умножим обе части на 3: x + 2x = 3",
          "Перенесём все члены в левую часть: x + 2x − 3 = 0",
          "Приведём подобные члены: 3x − 3 = 0", "Разделим обе части на 3: x − 1 = 0"}));
  // A divisor is written so that the line reads back the same
  // (6/3² would read back as (6/3)², a fraction being a number; x/0,5² as x/0 and ,5²).
  EXPECT_EQ(read_equation("6/3^2 + 0,5/2^2 + x/0,5^2 = x^2").steps.front(),
            "(6/3)² + 0,5/(2²) + x/(0,5²) = x²");
  EXPECT_EQ(read_equation("x² − 5x + 6 = 0").steps, (std::vector<std::string>{"x² − 5x + 6 = 0"}));
  EXPECT_EQ(read_equation("2t - 3 + t^2").steps,
            (std::vector<std::string>{"2t − 3 + t² = 0",
                                      "Запишем члены по убыванию степеней: t² + 2t − 3 = 0"}));
  const exact::EquationReading read = read_equation("х(х − 3) = 0,5");
  EXPECT_EQ(read.steps,
            (std::vector<std::string>{"х(х − 3) = 0,5", "Раскроем скобки: х² − 3х = 0,5",
                                      "Умножим обе части на 2: 2х² − 6х = 1",
                                      "Перенесём все члены в левую часть: 2х² − 6х − 1 = 0"}));
  const std::vector<std::string> lines = exact::equation_solution_lines(read);
  EXPECT_EQ(lines[4], "a = 2, b = −6, c = −1");
  EXPECT_EQ(lines.back().find('x'), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("х₁"), std::string::npos) << lines.back();
}

}  // namespace
