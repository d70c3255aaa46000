// The notebook's six-digit decimals V against MPFR: each root worked out at 4,000 bits from the
// coefficients alone, its decimal rounded half away from zero by hand, and written in the
// notebook's form. Ties (roots that are seven-digit decimals ending in 5), roots that cancel
// (x² + 10⁶x + 1) and every size from 10⁻¹² to 10¹² are among them.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "exact.h"
#include "exact_field.h"
#include "exact_parts.h"

namespace {

using exact::Coefficient;
using exact::Integer;
using exact::Rational;
using exact::solution_lines;

constexpr mpfr_prec_t precision = 4'000;

struct Real {
  mpfr_t value;
  Real() { mpfr_init2(value, precision); }
  ~Real() { mpfr_clear(value); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
};

void set_rational(mpfr_t out, const Rational& x) {
  Real d;
  mpfr_set_str(out, boost::multiprecision::numerator(x).str().c_str(), 10, MPFR_RNDN);
  mpfr_set_str(d.value, boost::multiprecision::denominator(x).str().c_str(), 10, MPFR_RNDN);
  mpfr_div(out, out, d.value, MPFR_RNDN);
}

// (−b ± √D)/(2a), the smaller root first.
std::vector<std::string> reference_roots(const Rational& a, const Rational& b, const Rational& c);

const char* superscripts[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};

std::string superscript_of(long n) {
  std::string text = n < 0 ? "⁻" : "";
  for (const char digit : std::to_string(n < 0 ? -n : n)) {
    text += superscripts[digit - '0'];
  }
  return text;
}

// x's six significant digits, rounded half away from zero from its 40 nearest ones, in the
// notebook's form.
std::string six_digits(mpfr_t x) {
  mpfr_exp_t exponent = 0;
  char* text = mpfr_get_str(nullptr, &exponent, 10, 40, x, MPFR_RNDN);
  std::string digits = text;
  mpfr_free_str(text);
  const bool negative = digits.front() == '-';
  if (negative) {
    digits.erase(0, 1);
  }
  long long six = std::stoll(digits.substr(0, 6));
  long e = static_cast<long>(exponent) - 1;  // the leading digit's power of ten
  if (digits[6] >= '5') {
    ++six;
  }
  if (six == 1'000'000) {
    six = 100'000;
    ++e;
  }
  std::string kept = std::to_string(six);
  while (kept.back() == '0') {
    kept.pop_back();
  }
  std::string written;
  if (e < -4 || e > 5) {
    written = kept.substr(0, 1) + (kept.size() > 1 ? "," + kept.substr(1) : "") + "·10" +
              superscript_of(e);
  } else if (e < 0) {
    written = "0," + std::string(static_cast<std::size_t>(-e - 1), '0') + kept;
  } else {
    const auto whole = static_cast<std::size_t>(e + 1);
    kept.resize(std::max(kept.size(), whole), '0');
    written = kept.substr(0, whole) + (kept.size() > whole ? "," + kept.substr(whole) : "");
  }
  return (negative ? "−" : "") + written;
}

std::vector<std::string> reference_roots(const Rational& a, const Rational& b, const Rational& c) {
  const Rational D = b * b - 4 * a * c;
  Real root;
  Real minus_b;
  Real two_a;
  set_rational(root.value, D);
  mpfr_sqrt(root.value, root.value, MPFR_RNDN);
  set_rational(minus_b.value, -b);
  set_rational(two_a.value, 2 * a);
  Real x1;
  Real x2;
  mpfr_sub(x1.value, minus_b.value, root.value, MPFR_RNDN);
  mpfr_add(x2.value, minus_b.value, root.value, MPFR_RNDN);
  mpfr_div(x1.value, x1.value, two_a.value, MPFR_RNDN);
  mpfr_div(x2.value, x2.value, two_a.value, MPFR_RNDN);
  if (a < 0) {
    mpfr_swap(x1.value, x2.value);
  }
  return {six_digits(x1.value), six_digits(x2.value)};
}

Coefficient typed(const Rational& x) { return {x, Rational(boost::multiprecision::abs(x)).str()}; }

struct Equation {
  Rational a;
  Rational b;
  Rational c;
};

// The decimals the answer line shows after ≈ or =, in order.
std::vector<std::string> shown_decimals(const std::string& answer) {
  std::vector<std::string> shown;
  for (const auto& root : exact_field::answer_roots(answer)) {
    shown.push_back(root.decimal);
  }
  return shown;
}

void expect_reference_decimals(const Equation& e) {
  const std::string what = e.a.str() + " " + e.b.str() + " " + e.c.str();
  const std::string answer = solution_lines(typed(e.a), typed(e.b), typed(e.c)).back();
  const std::vector<std::string> shown = shown_decimals(answer);
  ASSERT_EQ(shown.size(), 2U) << what << ": " << answer;
  const std::vector<std::string> reference = reference_roots(e.a, e.b, e.c);
  // An integer root shows no decimal; every other root shows the reference's.
  EXPECT_FALSE(shown[0].empty() && shown[1].empty()) << what << ": " << answer;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (!shown[i].empty()) {
      EXPECT_EQ(shown[i], reference[i]) << what << ": " << answer;
    }
  }
}

Rational power_of_ten(int n) {
  const Integer power = boost::multiprecision::pow(Integer(10), static_cast<unsigned>(std::abs(n)));
  return n >= 0 ? Rational(power) : Rational(1, power);
}

// The search for a decimal's exponent starts at log10 |x|: far off, it still finds the digits,
// but through a step for each power of ten between, each a division of thousands of digits.
TEST(Decimals, SearchStartsAtTheExponent) {
  using exact::Surd;
  const Integer big = boost::multiprecision::pow(Integer(10), 5'000);
  const Integer far = boost::multiprecision::pow(Integer(10), 9'999);
  const struct {
    const char* what;
    Surd x;
    double log10;
  } cases[] = {
      {"7·10⁻⁹⁹⁹⁹", {Rational(Integer(7), far), 0, 1}, std::log10(7.0) - 9'999},
      {"10⁴⁹⁹⁹·√2", {0, Rational(big / 10), 2}, 4'999 + std::log10(2.0) / 2},
      {"10⁵⁰⁰⁰(1 + √2)", {Rational(big), Rational(big), 2}, 5'000 + std::log10(1 + std::sqrt(2.0))},
      // 3/(√(10¹⁰⁰⁰⁰ + 3) + 10⁵⁰⁰⁰), its two parts cancelling.
      {"√(10¹⁰⁰⁰⁰ + 3) − 10⁵⁰⁰⁰", {Rational(-big), 1, big * big + 3}, std::log10(1.5) - 5'000},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(exact::log10_estimate(c.x), c.log10, 1e-6) << c.what;
  }
}

TEST(Decimals, OfRootsThatCancel) {
  for (int n = 3; n <= 12; ++n) {
    expect_reference_decimals({1, power_of_ten(n), 1});
    expect_reference_decimals({-3, power_of_ten(n) + 1, 7});
  }
}

// Irrational roots at every size: x² − s·x − s²·k for a power of ten s.
TEST(Decimals, OfIrrationalRootsOfEverySize) {
  std::mt19937_64 random(1'000'003);
  for (int n = -12; n <= 12; ++n) {
    for (int i = 0; i < 20; ++i) {
      const Rational s = power_of_ten(n) * std::uniform_int_distribution<int>(1, 999)(random);
      // 7·(7 + 4k) no square, so that the roots are irrational.
      int k = std::uniform_int_distribution<int>(1, 50)(random);
      while (k == 14 || k == 42) {
        ++k;
      }
      expect_reference_decimals({1, -s, -s * s * Rational(k, 7)});
    }
  }
}

// Roots that are seven-digit decimals ending in 5, written as fractions: the tie goes away
// from zero, for either sign, and ties just off 10⁶ and 10⁻⁴ carry into the next power.
TEST(Decimals, OfTiesRoundAwayFromZero) {
  std::mt19937_64 random(77);
  std::vector<Rational> ties = {Rational(9'999'995, 10), Rational(9'999'995, 100'000'000'000LL),
                                Rational(1'000'005, 1'000'000)};
  for (int i = 0; i < 200; ++i) {
    const long long m = std::uniform_int_distribution<long long>(100'000, 999'999)(random);
    const int places = std::uniform_int_distribution<int>(1, 14)(random);
    ties.emplace_back(Rational(10 * m + 5) / power_of_ten(places));
  }
  for (const Rational& tie : ties) {
    for (const Rational& root : {tie, Rational(-tie)}) {
      // (x − root)(x − 3), and the root alone in a linear equation.
      expect_reference_decimals({1, -(root + 3), 3 * root});
      const Integer d = boost::multiprecision::denominator(root);
      const std::string answer =
          solution_lines(typed(0), typed(Rational(d)), typed(-root * d)).back();
      Real x;
      set_rational(x.value, root);
      EXPECT_EQ(shown_decimals(answer), std::vector<std::string>{six_digits(x.value)}) << answer;
    }
  }
}

}  // namespace
