// The prime factors of what the small primes leave of a radicand, by Miller–Rabin and Pollard's
// rho (Brent's variant), in fixed-width arithmetic: such a number has at most
// proven_square_free_digits digits, and allocating big integers would cost more than the search.
#include <algorithm>
#include <array>
#include <boost/multiprecision/cpp_int.hpp>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "exact_parts.h"

namespace exact {

namespace {

namespace mp = boost::multiprecision;

// Wide enough for a number of 40 digits (below 2¹³³), more than proven_square_free_digits, and
// for the product of two of them.
using Word = mp::number<mp::cpp_int_backend<136, 136, mp::unsigned_magnitude, mp::unchecked>>;
using Product = mp::number<mp::cpp_int_backend<272, 272, mp::unsigned_magnitude, mp::unchecked>>;
static_assert(proven_square_free_digits <= 40);

// Arithmetic modulo n, each way with its values in a form of its own (to_form), where 1 is one()
// and products are multiply's: in 64 bits where n fits 62 of them (so that x² + c cannot
// overflow), in Montgomery's form in 128 bits where n fits 125 of them and the compiler has
// 128-bit integers, and otherwise in Word, ten times slower than either.
#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 DoubleWord;  // NOLINT(modernize-use-using)
#else
using DoubleWord = mp::uint128_t;
#endif

struct NativeModulus {
  std::uint64_t n;
  [[nodiscard]] std::uint64_t multiply(std::uint64_t x, std::uint64_t y) const {
    return static_cast<std::uint64_t>(DoubleWord(x) * y % n);
  }
  [[nodiscard]] static std::uint64_t to_form(std::uint64_t x) { return x; }
  [[nodiscard]] static std::uint64_t one() { return 1; }
};

struct WideModulus {
  Word n;
  [[nodiscard]] Word multiply(const Word& x, const Word& y) const {
    Product product = Product(x) * Product(y);
    product %= Product(n);
    return Word(product);
  }
  [[nodiscard]] static Word to_form(const Word& x) { return x; }
  [[nodiscard]] static Word one() { return 1; }
};

std::uint64_t gcd_with(std::uint64_t x, std::uint64_t n) { return std::gcd(x, n); }
Word gcd_with(const Word& x, const Word& n) { return mp::gcd(x, n); }

Integer integer_of(std::uint64_t x) { return x; }
Integer integer_of(const Word& x) { return Integer(x); }

#ifdef __SIZEOF_INT128__
constexpr unsigned montgomery_bits = 125;

struct Halves {
  DoubleWord high;
  DoubleWord low;
};

Halves full_product(DoubleWord x, DoubleWord y) {
  constexpr unsigned half = 64;
  const auto x0 = static_cast<std::uint64_t>(x);
  const auto x1 = static_cast<std::uint64_t>(x >> half);
  const auto y0 = static_cast<std::uint64_t>(y);
  const auto y1 = static_cast<std::uint64_t>(y >> half);
  const DoubleWord low_low = DoubleWord(x0) * y0;
  const DoubleWord low_high = DoubleWord(x0) * y1;
  const DoubleWord high_low = DoubleWord(x1) * y0;
  const DoubleWord middle = (low_low >> half) + static_cast<std::uint64_t>(low_high) +
                            static_cast<std::uint64_t>(high_low);
  return {DoubleWord(x1) * y1 + (low_high >> half) + (high_low >> half) + (middle >> half),
          (middle << half) | static_cast<std::uint64_t>(low_low)};
}

// x is kept as x·2¹²⁸ mod n, and a product reduced without a division (Montgomery's REDC). A gcd
// with n is the same in this form, 2¹²⁸ being prime to the odd n, so rho needs no way back.
struct MontgomeryModulus {
  DoubleWord n;                  // odd, below 2^montgomery_bits
  DoubleWord minus_inverse = 0;  // −n⁻¹ mod 2¹²⁸
  DoubleWord r_squared = 0;      // 2²⁵⁶ mod n

  explicit MontgomeryModulus(DoubleWord odd) : n(odd) {
    DoubleWord inverse = odd;  // right in its lowest 3 bits; each Newton step doubles them
    for (int i = 0; i < 6; ++i) {
      inverse *= 2 - odd * inverse;
    }
    minus_inverse = -inverse;
    r_squared = (0 - odd) % odd;  // 2¹²⁸ mod n
    for (int i = 0; i < 128; ++i) {
      r_squared <<= 1;
      if (r_squared >= odd) {
        r_squared -= odd;
      }
    }
  }

  [[nodiscard]] DoubleWord multiply(DoubleWord x, DoubleWord y) const {
    const Halves t = full_product(x, y);
    const Halves mn = full_product(t.low * minus_inverse, n);
    // t + mn is a multiple of 2¹²⁸: its low half is 0, with a carry unless t's low half was.
    DoubleWord reduced = t.high + mn.high + (t.low != 0 ? 1 : 0);
    if (reduced >= n) {
      reduced -= n;
    }
    return reduced;
  }
  [[nodiscard]] DoubleWord to_form(DoubleWord x) const { return multiply(x, r_squared); }
  [[nodiscard]] DoubleWord one() const { return to_form(1); }
};

DoubleWord gcd_with(DoubleWord x, DoubleWord n) {
  while (x != 0) {
    n %= x;
    std::swap(x, n);
  }
  return n;
}

Integer integer_of(DoubleWord x) {
  constexpr unsigned half = 64;
  Integer n = static_cast<std::uint64_t>(x >> half);
  n <<= half;
  n |= static_cast<std::uint64_t>(x);
  return n;
}

DoubleWord double_word_of(const Integer& n) {
  constexpr unsigned half = 64;
  const Integer high = n >> half;
  const Integer low = n & std::numeric_limits<std::uint64_t>::max();
  return (DoubleWord(high.convert_to<std::uint64_t>()) << half) | low.convert_to<std::uint64_t>();
}
#endif

template <typename Modulus, typename Value>
Value power_mod(const Modulus& m, Value base, Value exponent) {
  Value result = m.one();
  for (; exponent != 0; exponent >>= 1) {
    if ((exponent & 1) != 0) {
      result = m.multiply(result, base);
    }
    base = m.multiply(base, base);
  }
  return result;
}

// Miller–Rabin with the first twenty primes as bases: no composite below 3.3·10²⁴ passes the
// first thirteen, and none is known that passes all twenty.
template <typename Modulus, typename Value>
bool is_probable_prime(const Modulus& m) {
  constexpr std::array<unsigned, 20> bases = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29,
                                              31, 37, 41, 43, 47, 53, 59, 61, 67, 71};
  const Value n = m.n;
  const Value one = m.one();
  const Value minus_one = n - one;
  Value odd = n - 1;
  unsigned twos = 0;
  for (; (odd & 1) == 0; odd >>= 1) {
    ++twos;
  }
  for (const unsigned base : bases) {
    if (n == base) {
      return true;
    }
    Value x = power_mod(m, m.to_form(Value(base)), odd);
    if (x == one || x == minus_one) {
      continue;
    }
    bool witness = true;
    for (unsigned i = 1; i < twos && witness; ++i) {
      x = m.multiply(x, x);
      witness = x != minus_one;
    }
    if (witness) {
      return false;
    }
  }
  return true;
}

template <typename Value>
Value distance(const Value& x, const Value& y) {
  return x > y ? Value(x - y) : Value(y - x);
}

// Brent's cycle of x ↦ x² + c modulo n, and where it is: x, the value the round compares with;
// y, the value it has come to; `saved`, y before the last batch; the product of the differences.
template <typename Modulus, typename Value>
struct Cycle {
  const Modulus& m;
  Value c;
  Value x = 0;
  Value y = 2;
  Value saved = 0;
  Value product = 1;

  [[nodiscard]] Value step(const Value& v) const {
    const Value sum = m.multiply(v, v) + c;
    return sum >= m.n ? Value(sum - m.n) : sum;
  }
};

// One round of the cycle: x is moved to y, y goes `length` steps on, and `length` more with
// their differences from x multiplied together, a batch at a time, so that one gcd serves the
// batch. Gives the first gcd with n that is not 1, or 1.
template <typename Modulus, typename Value>
Value round_of(Cycle<Modulus, Value>& cycle, std::uint64_t length) {
  constexpr std::uint64_t batch = 64;
  cycle.x = cycle.y;
  for (std::uint64_t i = 0; i < length; ++i) {
    cycle.y = cycle.step(cycle.y);
  }
  for (std::uint64_t done = 0; done < length; done += batch) {
    cycle.saved = cycle.y;
    for (std::uint64_t i = 0; i < batch && done + i < length; ++i) {
      cycle.y = cycle.step(cycle.y);
      cycle.product = cycle.m.multiply(cycle.product, distance(cycle.x, cycle.y));
    }
    Value divisor = gcd_with(cycle.product, cycle.m.n);
    if (divisor != 1) {
      return divisor;
    }
  }
  return 1;
}

// The last batch made the gcd n: it ran past the factor, or the cycle closed modulo n itself.
// Through the batch again one step at a time; the gcd was 1 before it, so one of its steps gives
// a gcd that is not 1.
template <typename Modulus, typename Value>
Value stepwise(Cycle<Modulus, Value>& cycle) {
  for (;;) {
    cycle.saved = cycle.step(cycle.saved);
    Value divisor = gcd_with(distance(cycle.x, cycle.saved), cycle.m.n);
    if (divisor != 1) {
      return divisor;
    }
  }
}

// A factor d of the composite n, 1 < d < n, by Pollard's rho in Brent's way, with c = 1, 2, ...
// until one gives it. 0 when the work left runs out first; each round of `length` costs about
// three times that in multiplications.
template <typename Modulus, typename Value>
Value rho_factor(const Modulus& m, std::uint64_t& work) {
  for (Value c = 1;; ++c) {
    Cycle<Modulus, Value> cycle{m, c};
    Value divisor = 1;
    for (std::uint64_t length = 1; divisor == 1; length *= 2) {
      if (work < 3 * length) {
        return 0;
      }
      work -= 3 * length;
      divisor = round_of(cycle, length);
    }
    if (divisor == m.n) {
      divisor = stepwise(cycle);
    }
    if (divisor != m.n) {
      return divisor;
    }
  }
}

// n itself when it is a probable prime or rho does not split it within the work; otherwise a
// factor 1 < d < n.
template <typename Modulus, typename Value>
Integer factor_of(const Modulus& m, std::uint64_t& work) {
  if (is_probable_prime<Modulus, Value>(m)) {
    return integer_of(m.n);
  }
  const Value factor = rho_factor<Modulus, Value>(m, work);
  return integer_of(factor == 0 ? m.n : factor);
}

// A factor of n as factor_of gives it, in the fastest arithmetic that holds n.
Integer factor_in_the_fittest(const Integer& n, std::uint64_t& work) {
  const unsigned bits = mp::msb(n) + 1;
  if (bits <= 62) {
    return factor_of<NativeModulus, std::uint64_t>(NativeModulus{n.convert_to<std::uint64_t>()},
                                                   work);
  }
#ifdef __SIZEOF_INT128__
  if (bits <= montgomery_bits) {
    return factor_of<MontgomeryModulus, DoubleWord>(MontgomeryModulus(double_word_of(n)), work);
  }
#endif
  return factor_of<WideModulus, Word>(WideModulus{Word(n)}, work);
}

// One piece of the product: split into its square root, or into two factors, which go back
// among the pieces to split; or, prime or not split, into `found`.
void split_piece(const PrimePower& piece, std::uint64_t& work, std::vector<PrimePower>& pieces,
                 std::vector<PrimePower>& found) {
  const Integer& n = piece.base;
  if (n == 1) {
    return;
  }
  const Integer root = mp::sqrt(n);
  if (root * root == n) {
    pieces.push_back({root, 2 * piece.exponent});
    return;
  }
  const Integer d = factor_in_the_fittest(n, work);
  if (d == n) {
    found.push_back(piece);
    return;
  }
  pieces.push_back({d, piece.exponent});
  pieces.push_back({n / d, piece.exponent});
}

}  // namespace

std::vector<PrimePower> prime_factors(const Integer& n, std::uint64_t work) {
  std::vector<PrimePower> found;
  std::vector<PrimePower> pieces{{n, 1}};
  while (!pieces.empty()) {
    const PrimePower piece = std::move(pieces.back());
    pieces.pop_back();
    split_piece(piece, work, pieces, found);
  }
  make_coprime(found);
  return found;
}

// Two bases with a common factor g give way to b₁/g, g and b₂/g, and the product of the bases
// shrinks by g each time, so the search ends.
void make_coprime(std::vector<PrimePower>& powers) {
  for (bool split_some = true; split_some;) {
    split_some = false;
    std::erase_if(powers, [](const PrimePower& power) { return power.base == 1; });
    for (std::size_t i = 0; i < powers.size() && !split_some; ++i) {
      for (std::size_t j = i + 1; j < powers.size() && !split_some; ++j) {
        const Integer g = mp::gcd(powers[i].base, powers[j].base);
        if (g != 1) {
          powers[i].base /= g;
          powers[j].base /= g;
          powers.push_back({g, powers[i].exponent + powers[j].exponent});
          split_some = true;
        }
      }
    }
  }
}

}  // namespace exact
