// The notebook's answers over many random exact equations (seeded, so every run sees the same):
// each root read back from the answer line solves the equation exactly in its own field, the
// roots satisfy Vieta's formulas and ascend, every fraction is in lowest terms, no square factor
// is left under a root, "= V" stands only where V is the root exactly, and every line that is an
// equation has the equation's roots.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "exact.h"
#include "exact_field.h"
#include "exact_parts.h"
#include "solution_steps.h"

namespace {

using exact::parse_number;
using exact::solution_lines;
using exact::Verdict;
using exact_field::Integer;
using exact_field::Number;
using exact_field::Rational;

// The three tokens of an equation, as a student might type them.
struct Equation {
  std::string a;
  std::string b;
  std::string c;
};

std::string describe(const Equation& e) { return e.a + " " + e.b + " " + e.c; }

Integer random_integer(std::mt19937_64& random, long long bound) {
  return Integer(std::uniform_int_distribution<long long>(-bound, bound)(random));
}

// An integer, a fraction, or a decimal with a comma or a point.
std::string random_token(std::mt19937_64& random, long long bound) {
  const Integer n = random_integer(random, bound);
  switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
      return n.str();
    case 1:
      return n.str() + "/" + std::to_string(std::uniform_int_distribution<int>(1, 12)(random));
    default: {
      const Integer whole = abs(n) / 100;
      const Integer hundredths = abs(n) % 100;
      const std::string separator = std::uniform_int_distribution<int>(0, 1)(random) ? "," : ".";
      return (n < 0 ? "-" : "") + whole.str() + separator + (hundredths < 10 ? "0" : "") +
             hundredths.str();
    }
  }
}

std::string rational_token(const Rational& x) { return x.str(); }

// a·(x − r₁)(x − r₂) with rational roots, so that rational roots are frequent.
Equation from_roots(std::mt19937_64& random) {
  const auto fraction = [&] {
    return Rational(random_integer(random, 40),
                    Integer(std::uniform_int_distribution<int>(1, 9)(random)));
  };
  Rational a = fraction();
  if (a == 0) {
    a = 1;
  }
  const Rational r1 = fraction();
  const Rational r2 = fraction();
  return {rational_token(a), rational_token(-a * (r1 + r2)), rational_token(a * r1 * r2)};
}

std::vector<Equation> random_equations() {
  std::mt19937_64 random(20'261'221);
  std::vector<Equation> equations;
  for (const long long bound : {3LL, 30LL, 1'000LL, 1'000'000LL}) {
    for (int i = 0; i < 600; ++i) {
      equations.push_back(
          {random_token(random, bound), random_token(random, bound), random_token(random, bound)});
    }
  }
  for (int i = 0; i < 1'000; ++i) {
    equations.push_back(from_roots(random));
  }
  // The incomplete equations, which are solved without the discriminant: c = 0, b = 0 with
  // roots of either sign under the root, and b = c = 0.
  for (int i = 0; i < 300; ++i) {
    const Equation e = from_roots(random);
    switch (i % 3) {
      case 0:
        equations.push_back({e.a, e.b, "0"});
        break;
      case 1:
        equations.push_back({e.a, "0", e.c});
        break;
      default:
        equations.push_back({e.a, "0", random_token(random, 100 + i)});
        break;
    }
  }
  equations.push_back({"-7/3", "0", "0"});
  // Irrational roots (123455999 ± √2)/1000 whose six digits, 123456, are P + Q over M exactly.
  equations.push_back({"1", "-246911,998", "15241383689,087999"});
  return equations;
}

struct Coefficients {
  Rational a;
  Rational b;
  Rational c;
  bool decimals = false;
};

Number evaluate(const Coefficients& k, const Number& x) {
  return scaled(k.a, x * x) + scaled(k.b, x) + Number{k.c, 0, x.r};
}

bool is_perfect_square(const Integer& n) {
  const Integer root = boost::multiprecision::sqrt(n);
  return root * root == n;
}

// No p² divides r for any p up to the solver's bound, and what is left of r without those p is
// no perfect square. That is all below the bound's cube; beyond it, a square of two larger
// primes may stay under the root, as the search's bound allows.
void expect_square_free(Integer r, const std::string& what) {
  EXPECT_GT(r, 1) << what;
  for (unsigned p = 2; p <= exact::square_search_bound; ++p) {
    if (r % (p * p) == 0) {
      ADD_FAILURE() << what << ": " << p << "² divides " << r;
      return;
    }
    while (r % p == 0) {
      r /= p;
    }
  }
  EXPECT_TRUE(r == 1 || !is_perfect_square(r)) << what << ": " << r << " left";
}

// The times a prime divides n, taken out of n: past a power of it that fills 64 bits, and for
// zero, which every power divides, none.
TEST(SquareFactors, TakeFactorCountsThePrimeAndTakesItOut) {
  using exact::Integer;
  const struct {
    Integer n;
    unsigned p;
    unsigned times;
    Integer left;
  } cases[] = {{Integer(1) << 70 | 1, 2, 0, (Integer(1) << 70) + 1},
               {(Integer(1) << 70) * 3, 2, 70, 3},
               {boost::multiprecision::pow(Integer(3), 50) * 7, 3, 50, 7},
               {0, 2, 0, 0}};
  for (const auto& c : cases) {
    Integer n = c.n;
    EXPECT_EQ(exact::take_factor(n, c.p), c.times) << c.n << " by " << c.p;
    EXPECT_EQ(n, c.left) << c.n << " by " << c.p;
  }
}

// E in lowest terms, written as a decimal exactly where the notebook's rule says so.
void expect_written_well(const exact_field::Written& w, const Coefficients& k,
                         const std::string& what) {
  if (w.value.q != 0) {
    EXPECT_GT(w.M, 0) << what;
    EXPECT_EQ(gcd(gcd(w.P, w.Q), w.M), 1) << what;
    expect_square_free(w.value.r, what);
    return;
  }
  const Rational x = w.value.p;
  Integer d = boost::multiprecision::denominator(x);
  while (d % 2 == 0) {
    d /= 2;
  }
  while (d % 5 == 0) {
    d /= 5;
  }
  const bool finite_decimal = d == 1 && boost::multiprecision::denominator(x) != 1;
  EXPECT_EQ(w.decimal, k.decimals && finite_decimal) << what;
  EXPECT_EQ(w.fraction,
            !(k.decimals && finite_decimal) && boost::multiprecision::denominator(x) != 1)
      << what;
  if (w.fraction) {
    EXPECT_EQ(gcd(w.P, w.M), 1) << what;
    EXPECT_GT(w.M, 1) << what;
  }
}

// The decimal after E: none after an integer or a decimal, "= V" only where V is E exactly.
void expect_decimal_claim(const exact_field::AnswerRoot& root, const exact_field::Written& w,
                          const std::string& what) {
  if (w.value.q == 0 && (w.decimal || boost::multiprecision::denominator(w.value.p) == 1)) {
    EXPECT_EQ(root.relation, "") << what;
    return;
  }
  ASSERT_NE(root.relation, "") << what;
  const Rational v = exact_field::decimal_written(root.decimal);
  const bool exact = w.value.q == 0 && v == w.value.p;
  EXPECT_EQ(root.relation, exact ? "=" : "\u2248") << what;
}

std::vector<exact_field::Written> read_roots(const std::vector<exact_field::AnswerRoot>& roots,
                                             const Coefficients& k, const std::string& what) {
  std::vector<exact_field::Written> written;
  for (const auto& root : roots) {
    const auto w = exact_field::read_exact(root.exact);
    EXPECT_TRUE(w.has_value()) << what << ": " << root.exact;
    if (!w) {
      return {};
    }
    expect_written_well(*w, k, what);
    expect_decimal_claim(root, *w, what);
    written.push_back(*w);
  }
  return written;
}

void check_quadratic(const Coefficients& k, const std::string& answer, const std::string& what) {
  const Rational D = k.b * k.b - 4 * k.a * k.c;
  const auto roots = read_roots(exact_field::answer_roots(answer), k, what);
  if (D < 0) {
    EXPECT_EQ(answer, "Ответ: корней нет.") << what;
    return;
  }
  ASSERT_EQ(roots.size(), D == 0 ? 1U : 2U) << what << ": " << answer;
  for (const auto& root : roots) {
    EXPECT_TRUE(is_zero(evaluate(k, root.value))) << what << ": " << answer;
  }
  const Number x1 = roots.front().value;
  const Number x2 = roots.back().value;
  if (D > 0) {
    EXPECT_EQ(sign(x2 + scaled(-1, x1)), 1) << what << ": " << answer;
  }
  const Number sum = x1 + x2;
  const Number product = x1 * x2;
  EXPECT_TRUE(sum.q == 0 && sum.p == -k.b / k.a) << what << ": " << answer;
  EXPECT_TRUE(product.q == 0 && product.p == k.c / k.a) << what << ": " << answer;
}

void check_linear(const Coefficients& k, const std::string& answer, const std::string& what) {
  if (k.b == 0) {
    EXPECT_EQ(answer, k.c == 0 ? "Ответ: x — любое число." : "Ответ: корней нет.") << what;
    return;
  }
  const auto roots = read_roots(exact_field::answer_roots(answer), k, what);
  ASSERT_EQ(roots.size(), 1U) << what << ": " << answer;
  EXPECT_TRUE(roots.front().value.q == 0 && roots.front().value.p == -k.c / k.b) << what;
}

TEST(RandomEquations, AnswersAreExactAndWellWritten) {
  int equation_lines = 0;
  for (const Equation& e : random_equations()) {
    const std::string what = describe(e);
    const auto a = parse_number(e.a);
    const auto b = parse_number(e.b);
    const auto c = parse_number(e.c);
    ASSERT_EQ(a.verdict, Verdict::number) << what;
    ASSERT_EQ(b.verdict, Verdict::number) << what;
    ASSERT_EQ(c.verdict, Verdict::number) << what;
    const std::vector<std::string> lines =
        solution_lines(a.coefficient, b.coefficient, c.coefficient);
    ASSERT_FALSE(lines.empty()) << what;
    const bool decimals = (e.a + e.b + e.c).find_first_of(",.") != std::string::npos;
    const Coefficients k{exact_field::in_field(a.coefficient.value),
                         exact_field::in_field(b.coefficient.value),
                         exact_field::in_field(c.coefficient.value), decimals};
    // A text that is none of the notebook's forms fails here, with the equation named.
    try {
      if (k.a == 0) {
        check_linear(k, lines.back(), what);
      } else {
        check_quadratic(k, lines.back(), what);
        int checked = 0;
        for (const std::string& wrong :
             solution_steps::wrong_lines(lines, {k.c, k.b, k.a}, "x", checked)) {
          ADD_FAILURE() << what << ": " << wrong;
        }
        // The equation in the standard form is one at least.
        EXPECT_GE(checked, 1) << what;
        equation_lines += checked;
      }
    } catch (const std::runtime_error& error) {
      ADD_FAILURE() << what << ": " << lines.back() << ": " << error.what();
    }
  }
  // Beyond the first line, the clearing steps and the incomplete equations' own lines.
  EXPECT_GT(equation_lines, 5'000);
}

// The smallest prime from n on, by trial division: the tests' own, for n up to about 10⁹.
long long next_prime(long long n) {
  const auto is_prime = [](long long m) {
    for (long long d = 2; d * d <= m; ++d) {
      if (m % d == 0) {
        return false;
      }
    }
    return m > 1;
  };
  while (!is_prime(n)) {
    ++n;
  }
  return n;
}

// The roots' parts of the answer line of a·x² + b·x + c = 0, which has two irrational roots.
exact_field::Written irrational_root(const Equation& e) {
  const std::vector<std::string> lines = solution_lines(
      parse_number(e.a).coefficient, parse_number(e.b).coefficient, parse_number(e.c).coefficient);
  const auto roots = exact_field::answer_roots(lines.back());
  if (roots.size() != 2) {
    throw std::runtime_error("not two roots: " + lines.back());
  }
  const auto written = exact_field::read_exact(roots.back().exact);
  if (!written || written->Q == 0) {
    throw std::runtime_error("not an irrational root: " + lines.back());
  }
  return *written;
}

// x² = p²·q·s with primes beyond the small primes' bound, each up to 10⁶: the root is p√(qs),
// however the primes fall, as their product has at most proven_square_free_digits digits.
TEST(SquareFactors, OfPrimesBeyondTheSmallOnesComeOut) {
  std::mt19937_64 random(34);
  std::uniform_int_distribution<long long> size(10'001, 1'000'000);
  for (int i = 0; i < 300; ++i) {
    const long long p = next_prime(size(random));
    long long q = next_prime(size(random));
    long long s = next_prime(size(random));
    if (q == p) {
      q = next_prime(q + 1);
    }
    while (s == p || s == q) {
      s = next_prime(s + 1);
    }
    const Integer n = Integer(p) * p * q * s;
    ASSERT_LE(n.str().size(), exact::proven_square_free_digits);
    const Equation e{"1", "0", "-" + n.str()};
    const exact_field::Written root = irrational_root(e);
    EXPECT_EQ(root.value.r, Integer(q) * s) << describe(e);
    EXPECT_EQ(root.Q, p) << describe(e);
    EXPECT_EQ(root.M, 1) << describe(e);
  }
}

// x² = p²·q with p and q near the cube root of their product, of 24 to 30 digits: the hardest
// square for the search to find, as no smaller factor leads to it. Two hundred of each size, so
// that a search that stops too early shows: with a quarter of its work it missed 18 in 3,000 at
// 24 digits.
TEST(SquareFactors, NearTheCubeRootComeOut) {
  struct Size {
    long long p_from;
    long long p_to;
  };
  const Size sizes[] = {
      {100'000'000, 200'000'000}, {200'000'000, 460'000'000}, {5'000'000'000, 10'000'000'000}};
  std::mt19937_64 random(3);
  for (const Size& size : sizes) {
    std::uniform_int_distribution<long long> from(size.p_from, size.p_to);
    for (int i = 0; i < 200; ++i) {
      const long long p = next_prime(from(random));
      const long long q = next_prime(p + 1 + from(random) % 1'000'000);
      Integer n = p;
      n *= p;
      n *= q;
      const Equation e{"1", "0", "-" + n.str()};
      const exact_field::Written root = irrational_root(e);
      EXPECT_EQ(root.value.r, q) << describe(e);
      EXPECT_EQ(root.Q, p) << describe(e);
    }
  }
}

// x² = p²·q with p and q near the cube root, of 33 to 40 digits: the search meets a prime near
// 2·10¹³ in the widest of its arithmetics.
TEST(SquareFactors, NearTheCubeRootOfFortyDigitsComeOut) {
  struct Case {
    long long p_from;
    std::size_t digits;
  };
  const Case cases[] = {{47'000'000'000, 33},
                        {216'000'000'000, 35},
                        {1'000'000'000'000, 37},
                        {4'641'588'000'000, 38},
                        {21'544'340'000'000, 40}};
  for (const Case& c : cases) {
    const long long p = next_prime(c.p_from);
    const long long q = next_prime(p + 1'000);
    const Integer n = Integer(p) * p * q;
    ASSERT_EQ(n.str().size(), c.digits) << n;
    const Equation e{"1", "0", "-" + n.str()};
    const exact_field::Written root = irrational_root(e);
    EXPECT_EQ(root.value.r, q) << describe(e);
    EXPECT_EQ(root.Q, p) << describe(e);
  }
}

// Three primes of 20 digits, for numbers beyond any search: their products of two have 39 digits.
const std::vector<std::string> twenty_digit_primes = {
    "31415926535897932429", "27182818284590452387", "14142135623730950533"};

// A product of two primes of 20 digits has no square factor and no prime below its cube root:
// the search takes all its work, finds nothing, and leaves the number whole under the root.
TEST(SquareFactors, AProductOfTwoTwentyDigitPrimesStaysWhole) {
  const Integer n = Integer(twenty_digit_primes[0]) * Integer(twenty_digit_primes[1]);
  const Equation e{"1", "0", "-" + n.str()};
  const exact_field::Written root = irrational_root(e);
  EXPECT_EQ(root.value.r, n) << describe(e);
  EXPECT_EQ(root.Q, 1) << describe(e);
}

// The squares that the perfect-square test finds before any search, within 40 digits and beyond:
// of a prime of 20 digits, of one beside a small prime, of a product of two (78 digits).
TEST(SquareFactors, ThatArePerfectSquaresComeOutAtAnyLength) {
  const Integer p(twenty_digit_primes[2]);
  const Integer pq = p * Integer(twenty_digit_primes[0]);
  struct Case {
    Integer radicand;
    Integer outside;
    Integer inside;
  };
  const Case cases[] = {{p * p, p, 1}, {p * p * 3, p, 3}, {pq * pq, pq, 1}, {pq * pq * 7, pq, 7}};
  for (const Case& c : cases) {
    const Equation e{"1", "0", "-" + c.radicand.str()};
    const std::vector<std::string> lines =
        solution_lines(parse_number(e.a).coefficient, parse_number(e.b).coefficient,
                       parse_number(e.c).coefficient);
    const auto roots = exact_field::answer_roots(lines.back());
    ASSERT_EQ(roots.size(), 2U) << describe(e) << ": " << lines.back();
    const auto written = exact_field::read_exact(roots.back().exact);
    ASSERT_TRUE(written) << describe(e) << ": " << lines.back();
    if (c.inside == 1) {
      EXPECT_EQ(written->value.p, Rational(c.outside)) << describe(e) << ": " << lines.back();
      EXPECT_EQ(written->Q, 0) << describe(e) << ": " << lines.back();
    } else {
      EXPECT_EQ(written->value.r, c.inside) << describe(e) << ": " << lines.back();
      EXPECT_EQ(written->Q, c.outside) << describe(e) << ": " << lines.back();
    }
  }
}

// Beyond 40 digits only the perfect-square test is made: p²·q of 41 digits, with p and q near its
// cube root, keeps its square, as the limit says.
TEST(SquareFactors, BeyondFortyDigitsStayUnsearched) {
  const long long p = next_prime(21'544'346'900'000);
  const long long q = next_prime(p + 1'000);
  const Integer n = Integer(p) * p * q;
  ASSERT_EQ(n.str().size(), 41U) << n;
  const Equation e{"1", "0", "-" + n.str()};
  const exact_field::Written root = irrational_root(e);
  EXPECT_EQ(root.value.r, n) << describe(e);
  EXPECT_EQ(root.Q, 1) << describe(e);
}

// b = 1/p with a prime p of 20 digits puts p² into D's denominator, beside the other
// denominators' primes, far beyond any search: it comes out all the same, so that p divides
// neither the root's radicand nor, but once, its denominator.
TEST(SquareFactors, OfTheCoefficientsDenominatorsComeOut) {
  const std::vector<std::string>& primes = twenty_digit_primes;
  for (std::size_t i = 0; i < primes.size(); ++i) {
    const Integer p(primes[i]);
    const std::string& u = primes[(i + 1) % primes.size()];
    const std::string& v = primes[(i + 2) % primes.size()];
    const Equation e{"1/" + u, "1/" + primes[i], "-1/" + v};
    const exact_field::Written root = irrational_root(e);
    EXPECT_NE(root.value.r % p, 0) << describe(e) << ": " << root.value.r;
  }
}

// The faults that were found: a square of a prime from b's denominator (576091 = 41·14051), and a
// square of a prime beyond the small primes' bound (1002502070567 = 10009²·10007); and such a
// square near the cube root of 38 digits (4641588000013²·4641588001021).
TEST(SquareFactors, OfTheEquationsWhereTheyStayedComeOut) {
  struct Known {
    Equation equation;
    std::string root_line;
    std::string answer;
  };
  const Known known[] = {
      {{"-77/162502", "-7/576091", "4/545617"},
       "√D₁ = √9159457625423123418798993 = 51√3521513889051566097193",
       "Ответ: x₁ = (−310323488069 − 51√3521513889051566097193)/24203028322319 ≈ −0,137866; "
       "x₂ = (−310323488069 + 51√3521513889051566097193)/24203028322319 ≈ 0,112223."},
      {{"1", "0", "-1002502070567"},
       "x = ±√1002502070567 = ±10009√10007",
       "Ответ: x₁ = −10009√10007 ≈ −1,00125·10⁶; x₂ = 10009√10007 ≈ 1,00125·10⁶."},
      {{"1", "0", "-99999946143637932574469968023420172549"},
       "x = ±√99999946143637932574469968023420172549 = ±4641588000013√4641588001021",
       "Ответ: x₁ = −4641588000013√4641588001021 ≈ −1·10¹⁹; "
       "x₂ = 4641588000013√4641588001021 ≈ 1·10¹⁹."},
  };
  for (const Known& k : known) {
    const Equation& e = k.equation;
    const std::vector<std::string> lines =
        solution_lines(parse_number(e.a).coefficient, parse_number(e.b).coefficient,
                       parse_number(e.c).coefficient);
    EXPECT_NE(std::find(lines.begin(), lines.end(), k.root_line), lines.end()) << describe(e);
    EXPECT_EQ(lines.back(), k.answer) << describe(e);
  }
}

}  // namespace
