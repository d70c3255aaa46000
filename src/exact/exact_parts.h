// The pieces of the notebook's exact solution, apart from its steps: numbers of the form
// p + q·√r, their square roots and comparisons, and how the notebook writes them.
#pragma once

#include <string>
#include <vector>

#include "exact.h"

namespace exact {

// Boost's abs, pow and lcm return expression templates that hold a reference to a temporary,
// never read, which clang's analyzer reports as a dangling one; these give plain numbers.
Integer magnitude(const Integer& n);
Rational magnitude(const Rational& x);
Integer integer_power(unsigned base, unsigned n);
Integer power_of_ten(unsigned n);
Integer least_common_multiple(const Integer& m, const Integer& n);

// The times the prime p divides n ≠ 0, taken out of n.
unsigned take_factor(Integer& n, unsigned p);

// √x of a rational x ≥ 0 as outside·√inside: inside is 1 when √x is rational, otherwise an
// integer > 1 with no square factor that the search finds. Never wrong: each factor taken out is
// a square. `known` are integers whose primes are likely among x's denominator's (the
// coefficients' denominators): split off by gcds, their squares come out without any search,
// whatever their size. What is left goes through the small primes, up to square_search_bound;
// a leftover of up to proven_square_free_digits digits is then split into its primes (see
// prime_factors), so that no square stays inside; beyond them only a leftover that is itself a
// perfect square comes out.
struct SquareRoot {
  Rational outside;
  Integer inside;
};
inline constexpr unsigned square_search_bound = 10'000;
inline constexpr unsigned proven_square_free_digits = 40;
SquareRoot square_root(const Rational& x, const std::vector<Integer>& known = {});

// n > 1 as a product of powers of pairwise coprime bases, by Miller–Rabin and Pollard's rho, for
// an n of at most proven_square_free_digits digits. The bases are primes, but for a composite
// that the rho search has not split within its work, which grows as the sixth root of the
// composite: enough to meet any prime below its cube root, and so any square factor (see
// rho_work).
struct PrimePower {
  Integer base;
  unsigned exponent = 0;
};
std::vector<PrimePower> prime_factors(const Integer& n);

// The same product with pairwise coprime bases, none of them 1, split by their gcds.
void make_coprime(std::vector<PrimePower>& powers);

// p + q·√r with r > 1 as square_root leaves it (so √r is irrational), or r = 1 and q = 0 for a
// rational.
struct Surd {
  Rational p;
  Rational q;
  Integer r{1};
};

Surd rational_surd(const Rational& x);
Surd operator+(const Surd& x, const Surd& y);  // both over the same r, or rational
Surd operator*(const Surd& x, const Surd& y);
bool is_rational(const Surd& x);

// The sign of x, exactly.
int sign(const Surd& x);

// x as (P + Q·√r)/M with integers, M > 0 and gcd(P, Q, M) = 1: the notebook's exact forms.
struct Fraction {
  Integer P;
  Integer Q;
  Integer r;
  Integer M;
};
Fraction over_common_denominator(const Surd& x);

// Six significant digits of x, rounded half away from zero, as the notebook writes them, and
// whether they are x exactly.
struct Decimal {
  std::string text;
  bool exact = false;
};
Decimal six_digits(const Surd& x);

// log10 |x| for x ≠ 0, near enough to start six_digits' search for the decimal exponent: each
// step of that search from a wrong start costs a division of numbers of thousands of digits.
double log10_estimate(const Surd& x);

// Texts. Minus is U+2212; a decimal has a comma.
std::string integer_text(const Integer& n);
std::string superscript(long n);
bool is_finite_decimal(const Rational& x);
// A rational as a fraction in lowest terms, or as a decimal where decimals is set and its value
// is a finite decimal.
std::string rational_text(const Rational& x, bool decimals);

// a·x² + b·x + c = 0 (a ≠ 0) brought to integer coefficients with a > 0 as a typed equation's
// first steps bring it: both sides multiplied by the denominators' least common multiple, then by
// −1 for a negative a, each step one line with its words; a common factor stays. The steps write
// decimals with a comma where `decimals` is set.
struct IntegerForm {
  std::vector<std::string> steps;
  Coefficient a;
  Coefficient b;
  Coefficient c;
};
IntegerForm integer_form(const Coefficient& a, const Coefficient& b, const Coefficient& c,
                         bool decimals);

}  // namespace exact
