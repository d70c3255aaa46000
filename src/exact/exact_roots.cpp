// Square roots of rationals with the square factors taken out, numbers p + q·√r, their exact
// signs, and their six-digit decimals, rounded exactly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "exact_parts.h"

namespace exact {

namespace {

using boost::multiprecision::denominator;
using boost::multiprecision::numerator;

// The primes up to square_search_bound, by the sieve of Eratosthenes, made once.
const std::vector<unsigned>& small_primes() {
  static const std::vector<unsigned> primes = [] {
    std::vector<bool> composite(square_search_bound + 1, false);
    std::vector<unsigned> found;
    for (unsigned n = 2; n <= square_search_bound; ++n) {
      if (composite[n]) {
        continue;
      }
      found.push_back(n);
      for (unsigned m = n * n; m <= square_search_bound; m += n) {
        composite[m] = true;
      }
    }
    return found;
  }();
  return primes;
}

// ⌊√n⌋ for n ≥ 0. Boost's own goes bit by bit, in time growing with the square of n's bits
// times its limbs. This halves n's length until it fits 64 bits, takes that root, and widens it
// again half by half, each time by one Newton step, which lands within a step or two of the
// root.
Integer integer_square_root(const Integer& n) {
  std::vector<unsigned> shifts;  // each halving's shift of the root
  unsigned dropped = 0;          // bits dropped from n so far, twice their shifts' sum
  for (Integer top = n; top >= 2 && boost::multiprecision::msb(top) >= 64;) {
    const unsigned shift = (boost::multiprecision::msb(top) + 1) / 4 - 2;
    shifts.push_back(shift);
    top >>= 2 * shift;
    dropped += 2 * shift;
  }
  Integer root = boost::multiprecision::sqrt(Integer(n >> dropped));
  std::reverse(shifts.begin(), shifts.end());
  for (const unsigned shift : shifts) {
    dropped -= 2 * shift;
    const Integer part = n >> dropped;
    root <<= shift;
    root = (root + part / root) >> 1;
    while (root * root > part) {
      --root;
    }
    while ((root + 1) * (root + 1) <= part) {
      ++root;
    }
  }
  return root;
}

// n = outside²·inside, for an integer n ≥ 1.
struct SquareFactors {
  Integer outside{1};
  Integer inside{1};
};

// Takes the prime p out of n as often as it divides it, its square into the outside.
void take_prime(Integer& n, unsigned p, SquareFactors& factors) {
  const unsigned times = take_factor(n, p);
  factors.outside *= integer_power(p, times / 2);
  if (times % 2 == 1) {
    factors.inside *= p;
  }
}

// The small primes in runs whose product fits 64 bits: one division of a big n by the product,
// and the remainder's native ones then tell which of them divide n.
struct PrimeRun {
  std::uint64_t product;
  std::size_t first;
  std::size_t end;
};

const std::vector<PrimeRun>& prime_runs() {
  static const std::vector<PrimeRun> runs = [] {
    const std::vector<unsigned>& primes = small_primes();
    std::vector<PrimeRun> made;
    for (std::size_t i = 0; i < primes.size();) {
      PrimeRun run{1, i, i};
      while (run.end < primes.size() &&
             run.product <= std::numeric_limits<std::uint64_t>::max() / primes[run.end]) {
        run.product *= primes[run.end++];
      }
      made.push_back(run);
      i = run.end;
    }
    return made;
  }();
  return runs;
}

// base^n, for the small exponents of prime powers.
Integer power_of(const Integer& base, unsigned n) {
  Integer power = 1;
  for (unsigned i = 0; i < n; ++i) {
    power *= base;
  }
  return power;
}

bool within_proven_digits(const Integer& n) {
  static const Integer limit = power_of_ten(proven_square_free_digits);
  return n < limit;
}

// Once every prime factor of what is left is at least p and p³ exceeds it, it is 1, a prime, a
// product of two primes or the square of one: the perfect-square test decides. Dividing a prime
// out of n leaves the other primes' divisibility, and so the run's remainder, as it was. A
// leftover within proven_square_free_digits is split into its primes; a longer one has only the
// perfect-square test.
SquareFactors square_factors(Integer n) {
  SquareFactors factors;
  const std::vector<unsigned>& primes = small_primes();
  bool complete = false;
  for (const PrimeRun& run : prime_runs()) {
    const std::uint64_t remainder = boost::multiprecision::integer_modulus(n, run.product);
    for (std::size_t i = run.first; i < run.end && !complete; ++i) {
      const unsigned p = primes[i];
      complete = n < std::uint64_t{p} * p * p;  // below 2⁶⁴ for the bound's primes
      if (!complete && remainder % p == 0) {
        take_prime(n, p, factors);
      }
    }
    if (complete) {
      break;
    }
  }
  if (!complete && within_proven_digits(n)) {
    for (const PrimePower& power : prime_factors(n)) {
      factors.outside *= power_of(power.base, power.exponent / 2);
      if (power.exponent % 2 == 1) {
        factors.inside *= power.base;
      }
    }
    return factors;
  }
  const Integer root = integer_square_root(n);
  if (root * root == n) {
    factors.outside *= root;
  } else {
    factors.inside *= n;
  }
  return factors;
}

// The denominator d split first by its gcds with the known integers, whatever their size: a
// part with an even exponent is a square, known without any search; only the parts with an odd
// exponent are searched.
SquareFactors denominator_square_factors(const Integer& d, const std::vector<Integer>& known) {
  std::vector<PrimePower> powers{{d, 1}};
  for (const Integer& k : known) {
    powers.push_back({magnitude(k), 0});
  }
  make_coprime(powers);
  SquareFactors factors;
  for (const PrimePower& power : powers) {
    factors.outside *= power_of(power.base, power.exponent / 2);
    if (power.exponent % 2 == 1) {
      const SquareFactors part = square_factors(power.base);
      factors.outside *= part.outside;
      factors.inside *= part.inside;
    }
  }
  return factors;
}

// log10 of a positive integer, to about 15 digits, for any size.
double log10_of(const Integer& n) {
  const unsigned top = boost::multiprecision::msb(n);
  const unsigned shift = top > 60 ? top - 60 : 0;
  const Integer head = n >> shift;
  return std::log10(head.convert_to<double>()) + shift * std::log10(2.0);
}

double log10_of(const Rational& x) {
  return log10_of(magnitude(numerator(x))) - log10_of(Integer(denominator(x)));
}

}  // namespace

double log10_estimate(const Surd& x) {
  if (x.q == 0) {
    return log10_of(x.p);
  }
  const double radical = log10_of(x.q) + log10_of(x.r) / 2;
  if (x.p == 0) {
    return radical;
  }
  const double rational = log10_of(x.p);
  const double larger = std::max(rational, radical);
  const double sum = larger + std::log10(1 + std::pow(10.0, std::min(rational, radical) - larger));
  if ((x.p > 0) == (x.q > 0)) {
    return sum;
  }
  // The two parts cancel: |p + q√r| = |p² − q²r| / (|p| + |q|√r), which does not.
  return log10_of(Rational(x.p * x.p - x.q * x.q * x.r)) - sum;
}

namespace {

// The floor of (A + B√r)/C, exactly: with t = ⌊√(B²r)⌋, B√r lies strictly between two
// consecutive integers, so the floor is that of a quotient of integers.
Integer floor_of(const Fraction& f) {
  Integer lower = f.P;
  if (f.r == 1) {
    lower += f.Q;
  } else if (f.Q != 0) {
    const Integer t = integer_square_root(f.Q * f.Q * f.r);
    lower += f.Q > 0 ? t : Integer(-t - 1);
  }
  Integer quotient = lower / f.M;
  if (lower < 0 && quotient * f.M != lower) {
    --quotient;
  }
  return quotient;
}

// f·10ⁿ, in integers alone: no gcd of numbers of thousands of digits on the way.
Fraction times_power_of_ten(const Fraction& f, long n) {
  if (n >= 0) {
    const Integer power = power_of_ten(static_cast<unsigned>(n));
    return {f.P * power, f.Q * power, f.r, f.M};
  }
  return {f.P, f.Q, f.r, f.M * power_of_ten(static_cast<unsigned>(-n))};
}

std::string digits_with_comma(const std::string& digits, long comma_after) {
  std::string text;
  if (comma_after <= 0) {
    text = "0," + std::string(static_cast<std::size_t>(-comma_after), '0') + digits;
  } else {
    const auto whole = static_cast<std::size_t>(comma_after);
    text = digits.substr(0, whole);
    if (whole < digits.size()) {
      text += "," + digits.substr(whole);
    } else {
      text.append(whole - digits.size(), '0');
    }
  }
  return text;
}

// N·10^(e−5), N of six digits, as the notebook writes it.
std::string six_digit_text(const Integer& N, long e) {
  std::string digits = N.str();
  digits.erase(digits.find_last_not_of('0') + 1);
  if (e >= -4 && e <= 5) {
    return digits_with_comma(digits, e + 1);
  }
  return digits_with_comma(digits, 1) + "·10" + superscript(e);
}

}  // namespace

SquareRoot square_root(const Rational& x, const std::vector<Integer>& known) {
  if (x == 0) {
    return {Rational(0), Integer(1)};
  }
  const SquareFactors top = square_factors(numerator(x));
  const SquareFactors bottom = denominator_square_factors(denominator(x), known);
  // √(n/d) = s₁√r₁ / (s₂√r₂) = s₁√(r₁r₂) / (s₂r₂); r₁ and r₂ are coprime.
  return {Rational(top.outside, bottom.outside * bottom.inside), top.inside * bottom.inside};
}

Surd rational_surd(const Rational& x) { return {x, Rational(0), Integer(1)}; }

bool is_rational(const Surd& x) { return x.q == 0 || x.r == 1; }

namespace {

// A rational keeps q = 0 and r = 1, whatever made it.
Surd normalised(const Surd& x) {
  if (x.q == 0 || x.r == 1) {
    return rational_surd(x.p + x.q);
  }
  return x;
}

}  // namespace

Surd operator+(const Surd& x, const Surd& y) {
  const Integer r = x.q != 0 ? x.r : y.r;
  return normalised({x.p + y.p, x.q + y.q, r});
}

Surd operator*(const Surd& x, const Surd& y) {
  const Integer r = x.q != 0 ? x.r : y.r;
  return normalised({x.p * y.p + x.q * y.q * r, x.p * y.q + x.q * y.p, r});
}

int sign(const Surd& x) {
  const int p = x.p.sign();
  const int q = x.q.sign();
  if (q == 0 || p == q) {
    return p != 0 ? p : q;
  }
  if (p == 0) {
    return q;
  }
  // Opposite signs: the larger of p² and q²r wins; they are never equal, √r being irrational.
  // With p = a/b and q = c/d that is (ad)² against (cb)²r, in integers: no gcd on the way.
  const Integer ad = numerator(x.p) * denominator(x.q);
  const Integer cb = numerator(x.q) * denominator(x.p);
  return ad * ad > cb * cb * x.r ? p : q;
}

Fraction over_common_denominator(const Surd& x) {
  const Integer M = least_common_multiple(denominator(x.p), denominator(x.q));
  const Integer P = numerator(x.p) * (M / denominator(x.p));
  const Integer Q = numerator(x.q) * (M / denominator(x.q));
  return {P, Q, x.r, M};
}

Decimal six_digits(const Surd& x) {
  const int s = sign(x);
  if (s == 0) {
    return {"0", true};
  }
  const Surd magnitude{x.p * s, x.q * s, x.r};
  const Fraction f = over_common_denominator(magnitude);
  long e = std::lround(std::floor(log10_estimate(magnitude)));
  const Integer lowest = 100'000;
  const Integer beyond = 1'000'000;
  for (;;) {
    const Fraction scaled = times_power_of_ten(f, 5 - e);
    const Integer whole = floor_of(scaled);
    if (whole >= beyond) {
      ++e;
      continue;
    }
    if (whole < lowest) {
      --e;
      continue;
    }
    Integer N = floor_of({2 * scaled.P + scaled.M, 2 * scaled.Q, scaled.r, 2 * scaled.M});
    const bool exact = (scaled.Q == 0 || scaled.r == 1) && scaled.P + scaled.Q == N * scaled.M;
    if (N == beyond) {
      N = lowest;
      ++e;
    }
    return {(s < 0 ? "−" : "") + six_digit_text(N, e), exact};
  }
}

}  // namespace exact
