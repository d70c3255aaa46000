// The prime factors of what the small primes leave of a radicand, by Miller–Rabin and Pollard's
// rho (Brent's variant), in fixed-width arithmetic: such a number has at most
// proven_square_free_digits digits, and allocating big integers would cost more than the search.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "exact_parts.h"

namespace exact {

namespace {

namespace mp = boost::multiprecision;

// The machine's widest product of two words: 64 by 64 bits where the compiler has 128-bit
// integers, otherwise 32 by 32.
#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Uint128;  // NOLINT(modernize-use-using)
using Limb = std::uint64_t;
using DoubleLimb = Uint128;
#else
using Limb = std::uint32_t;
using DoubleLimb = std::uint64_t;
#endif
constexpr unsigned limb_bits = std::numeric_limits<Limb>::digits;

// A number of N limbs, the lowest first, for the widths that the compiler's own integers do not
// reach.
template <std::size_t N>
struct Wide {
  std::array<Limb, N> limbs{};

  Wide() = default;
  explicit Wide(Limb x) { limbs[0] = x; }

  friend bool operator==(const Wide&, const Wide&) = default;
  friend std::strong_ordering operator<=>(const Wide& x, const Wide& y) {
    for (std::size_t i = N; i-- > 0;) {
      if (x.limbs[i] != y.limbs[i]) {
        return x.limbs[i] <=> y.limbs[i];
      }
    }
    return std::strong_ordering::equal;
  }
};

// x + y, which must fit N limbs.
template <std::size_t N>
Wide<N> operator+(const Wide<N>& x, const Wide<N>& y) {
  Wide<N> sum;
  Limb carry = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const DoubleLimb s = DoubleLimb(x.limbs[i]) + y.limbs[i] + carry;
    sum.limbs[i] = static_cast<Limb>(s);
    carry = static_cast<Limb>(s >> limb_bits);
  }
  return sum;
}

// x − y with what it borrows beyond the top limb, 1 when x < y.
template <std::size_t N>
std::pair<Wide<N>, Limb> subtract(const Wide<N>& x, const Wide<N>& y) {
  Wide<N> difference;
  Limb borrow = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const DoubleLimb d = DoubleLimb(x.limbs[i]) - y.limbs[i] - borrow;
    difference.limbs[i] = static_cast<Limb>(d);
    borrow = static_cast<Limb>(d >> limb_bits) & 1;
  }
  return {difference, borrow};
}

// x − y for x ≥ y.
template <std::size_t N>
Wide<N> operator-(const Wide<N>& x, const Wide<N>& y) {
  return subtract(x, y).first;
}

// x shifted right by k < N·limb_bits bits.
template <std::size_t N>
Wide<N> operator>>(const Wide<N>& x, unsigned k) {
  const std::size_t limbs = k / limb_bits;
  const unsigned bits = k % limb_bits;
  Wide<N> shifted;
  for (std::size_t i = 0; i + limbs < N; ++i) {
    Limb part = x.limbs[i + limbs] >> bits;
    if (bits != 0 && i + limbs + 1 < N) {
      part |= x.limbs[i + limbs + 1] << (limb_bits - bits);
    }
    shifted.limbs[i] = part;
  }
  return shifted;
}

// x with the zeros below its lowest 1 shifted out; 0 for 0.
template <std::size_t N>
Wide<N> odd_part(const Wide<N>& x) {
  std::size_t i = 0;
  while (i + 1 < N && x.limbs[i] == 0) {
    ++i;
  }
  const auto zeros = static_cast<unsigned>(std::countr_zero(x.limbs[i])) % limb_bits;
  return x >> (static_cast<unsigned>(i * limb_bits) + zeros);
}

// x − n for x ≥ n, otherwise x. With n far below R, as in three words, a product is below n
// nearly always, and the branch is taken as guessed.
template <std::size_t N>
Wide<N> reduced_once(const Wide<N>& x, const Wide<N>& n) {
  return x < n ? x : x - n;
}

template <std::size_t N>
Wide<N> distance(const Wide<N>& x, const Wide<N>& y) {
  const auto [forward, borrow] = subtract(x, y);
  return borrow == 0 ? forward : y - x;
}

template <std::size_t N>
Wide<N> value_of(const Integer& n, Wide<N> /*type*/) {
  Wide<N> w;
  const Integer mask = std::numeric_limits<Limb>::max();
  for (std::size_t i = 0; i < N; ++i) {
    const Integer part = (n >> (i * limb_bits)) & mask;
    w.limbs[i] = part.convert_to<Limb>();
  }
  return w;
}

template <std::size_t N>
Integer integer_of(const Wide<N>& w) {
  Integer n = 0;
  for (std::size_t i = N; i-- > 0;) {
    n <<= limb_bits;
    n |= w.limbs[i];
  }
  return n;
}

// Arithmetic modulo an odd n of N limbs, with two bits to spare (so that neither x² + c nor
// twice n overflows), in Montgomery's form: x is kept as x·R mod n, R = 2^(N·limb_bits), and a
// product reduced without a division (REDC, limb by limb). A gcd with n is the same in this
// form, R being prime to n, so rho needs no way back.
template <std::size_t N>
struct WideMontgomery {
  using Value = Wide<N>;
  static constexpr unsigned bits = N * limb_bits - 2;
  Value n;
  Limb minus_inverse = 0;  // −n⁻¹ mod 2^limb_bits
  Value r_squared;         // R² mod n

  explicit WideMontgomery(const Integer& odd)
      : n(value_of(odd, Value{})),
        r_squared(value_of((Integer(1) << (2 * N * limb_bits)) % odd, Value{})) {
    Limb inverse = n.limbs[0];  // right in its lowest 3 bits; each Newton step doubles them
    for (int i = 0; i < 5; ++i) {
      inverse = static_cast<Limb>(inverse * static_cast<Limb>(2 - n.limbs[0] * inverse));
    }
    minus_inverse = static_cast<Limb>(0 - inverse);
  }

  [[nodiscard]] Value multiply(const Value& x, const Value& y) const {
    std::array<Limb, N + 2> t{};
    for (std::size_t i = 0; i < N; ++i) {
      Limb carry = 0;
      for (std::size_t j = 0; j < N; ++j) {
        const DoubleLimb s = DoubleLimb(x.limbs[j]) * y.limbs[i] + t[j] + carry;
        t[j] = static_cast<Limb>(s);
        carry = static_cast<Limb>(s >> limb_bits);
      }
      DoubleLimb s = DoubleLimb(t[N]) + carry;
      t[N] = static_cast<Limb>(s);
      t[N + 1] = static_cast<Limb>(s >> limb_bits);
      // Adding m·n makes t a multiple of the limb's base, and t shifts one limb down.
      const auto m = static_cast<Limb>(t[0] * minus_inverse);
      s = DoubleLimb(m) * n.limbs[0] + t[0];
      carry = static_cast<Limb>(s >> limb_bits);
      for (std::size_t j = 1; j < N; ++j) {
        s = DoubleLimb(m) * n.limbs[j] + t[j] + carry;
        t[j - 1] = static_cast<Limb>(s);
        carry = static_cast<Limb>(s >> limb_bits);
      }
      s = DoubleLimb(t[N]) + carry;
      t[N - 1] = static_cast<Limb>(s);
      t[N] = t[N + 1] + static_cast<Limb>(s >> limb_bits);
    }
    Value reduced;
    std::copy_n(t.begin(), N, reduced.limbs.begin());
    return reduced_once(reduced, n);
  }
  [[nodiscard]] Value to_form(const Value& x) const { return multiply(x, r_squared); }
  [[nodiscard]] Value one() const { return to_form(Value(1)); }
};

#ifdef __SIZEOF_INT128__
// The same in the compiler's own 64- and 128-bit integers, where n fits them with two bits to
// spare: their products are a few instructions, and the word-by-word reduction's chain of carries
// is longer. A product is left below 2n, not reduced to below n: with n below R/4, the product of
// two such values is below n·R, so that REDC gives a value below 2n again. The values are the
// same modulo n, which is all that rho's gcds and Miller–Rabin's (reduced) comparisons see.
template <typename Value>
Value reduced_once(Value x, Value n) {
  return x - (n & (Value(0) - Value(x >= n ? 1 : 0)));
}

template <typename Value>
Value distance(Value x, Value y) {
  return x > y ? x - y : y - x;
}

std::uint64_t odd_part(std::uint64_t x) { return x == 0 ? 0 : x >> std::countr_zero(x); }
Uint128 odd_part(Uint128 x) {
  if (static_cast<std::uint64_t>(x) == 0) {
    x >>= 64;
  }
  return x >> std::countr_zero(static_cast<std::uint64_t>(x));  // at most 64
}

std::uint64_t value_of(const Integer& n, std::uint64_t /*type*/) {
  return n.convert_to<std::uint64_t>();
}
Uint128 value_of(const Integer& n, Uint128 /*type*/) {
  const Integer high = n >> 64;
  const Integer low = n & std::numeric_limits<std::uint64_t>::max();
  return Uint128(high.convert_to<std::uint64_t>()) << 64 | low.convert_to<std::uint64_t>();
}

Integer integer_of(std::uint64_t x) { return x; }
Integer integer_of(Uint128 x) {
  Integer n = static_cast<std::uint64_t>(x >> 64);
  n <<= 64;
  n |= static_cast<std::uint64_t>(x);
  return n;
}

// −n⁻¹ modulo 2^(bits of Value), for an odd n: n is its own inverse in the lowest 3 bits, and
// each Newton step doubles the bits that are right.
template <typename Value>
Value minus_inverse_of(Value n) {
  Value inverse = n;
  for (int i = 0; i < 6; ++i) {
    inverse *= 2 - n * inverse;
  }
  return 0 - inverse;
}

struct Montgomery64 {
  using Value = std::uint64_t;
  static constexpr unsigned bits = 62;
  Value n;
  Value minus_inverse;
  Value r_squared;  // 2¹²⁸ mod n

  explicit Montgomery64(const Integer& odd)
      : n(value_of(odd, Value{})),
        minus_inverse(minus_inverse_of(n)),
        r_squared(value_of((Integer(1) << 128) % odd, Value{})) {}

  // (x·y + m·n)/2⁶⁴ with m making the sum a multiple of 2⁶⁴: its low half is 0, with a carry
  // unless x·y's low half was.
  [[nodiscard]] Value multiply(Value x, Value y) const {
    const Uint128 t = Uint128(x) * y;
    const auto low = static_cast<Value>(t);
    const auto m = static_cast<Value>(low * minus_inverse);
    const auto high = static_cast<Value>(t >> 64);
    const auto mn_high = static_cast<Value>((Uint128(m) * n) >> 64);
    return high + mn_high + (low != 0 ? 1 : 0);
  }
  [[nodiscard]] Value to_form(Value x) const { return multiply(x, r_squared); }
  [[nodiscard]] Value one() const { return to_form(1); }
};

struct Montgomery128 {
  using Value = Uint128;
  static constexpr unsigned bits = 126;
  Value n;
  Value minus_inverse;
  Value r_squared;  // 2²⁵⁶ mod n

  explicit Montgomery128(const Integer& odd)
      : n(value_of(odd, Value{})),
        minus_inverse(minus_inverse_of(n)),
        r_squared(value_of((Integer(1) << 256) % odd, Value{})) {}

  struct Halves {
    Uint128 high;
    Uint128 low;
  };
  static Halves full_product(Uint128 x, Uint128 y) {
    const auto x0 = static_cast<std::uint64_t>(x);
    const auto x1 = static_cast<std::uint64_t>(x >> 64);
    const auto y0 = static_cast<std::uint64_t>(y);
    const auto y1 = static_cast<std::uint64_t>(y >> 64);
    const Uint128 low_low = Uint128(x0) * y0;
    const Uint128 low_high = Uint128(x0) * y1;
    const Uint128 high_low = Uint128(x1) * y0;
    const Uint128 middle = (low_low >> 64) + static_cast<std::uint64_t>(low_high) +
                           static_cast<std::uint64_t>(high_low);
    return {Uint128(x1) * y1 + (low_high >> 64) + (high_low >> 64) + (middle >> 64),
            (middle << 64) | static_cast<std::uint64_t>(low_low)};
  }

  // As Montgomery64's, with m = t·(−n⁻¹) taken modulo 2¹²⁸ only.
  [[nodiscard]] Value multiply(Value x, Value y) const {
    const Halves t = full_product(x, y);
    const Halves mn = full_product(t.low * minus_inverse, n);
    return t.high + mn.high + (t.low != 0 ? 1 : 0);
  }
  [[nodiscard]] Value to_form(Value x) const { return multiply(x, r_squared); }
  [[nodiscard]] Value one() const { return to_form(1); }
};

// Three words, for n from 2¹²⁶ to 10⁴⁰: WideMontgomery<3>'s reduction with its limbs in
// variables, not in an array, which the sanitizers check at every step: 1.6 times faster
// without them at -O2, 1.8 times under them.
struct Montgomery192 {
  using Value = Wide<3>;
  static constexpr unsigned bits = 190;
  Value n;
  std::uint64_t minus_inverse;  // −n⁻¹ mod 2⁶⁴
  Value r_squared;              // 2³⁸⁴ mod n

  explicit Montgomery192(const Integer& odd)
      : n(value_of(odd, Value{})),
        minus_inverse(minus_inverse_of(n.limbs[0])),
        r_squared(value_of((Integer(1) << 384) % odd, Value{})) {}

  [[nodiscard]] Value multiply(const Value& x, const Value& y) const {
    const std::uint64_t x0 = x.limbs[0];
    const std::uint64_t x1 = x.limbs[1];
    const std::uint64_t x2 = x.limbs[2];
    const std::uint64_t n0 = n.limbs[0];
    const std::uint64_t n1 = n.limbs[1];
    const std::uint64_t n2 = n.limbs[2];
    std::uint64_t t0 = 0;
    std::uint64_t t1 = 0;
    std::uint64_t t2 = 0;
    std::uint64_t t3 = 0;
    // t += x·word, then t += m·n, which makes its lowest word 0, and t shifts one word down.
    for (const std::uint64_t word : y.limbs) {
      Uint128 s = Uint128(x0) * word + t0;
      t0 = static_cast<std::uint64_t>(s);
      s = Uint128(x1) * word + t1 + (s >> 64);
      t1 = static_cast<std::uint64_t>(s);
      s = Uint128(x2) * word + t2 + (s >> 64);
      t2 = static_cast<std::uint64_t>(s);
      s = Uint128(t3) + (s >> 64);
      t3 = static_cast<std::uint64_t>(s);
      const auto t4 = static_cast<std::uint64_t>(s >> 64);
      const std::uint64_t m = t0 * minus_inverse;
      s = Uint128(m) * n0 + t0;
      s = Uint128(m) * n1 + t1 + (s >> 64);
      t0 = static_cast<std::uint64_t>(s);
      s = Uint128(m) * n2 + t2 + (s >> 64);
      t1 = static_cast<std::uint64_t>(s);
      s = Uint128(t3) + (s >> 64);
      t2 = static_cast<std::uint64_t>(s);
      t3 = t4 + static_cast<std::uint64_t>(s >> 64);
    }
    Value reduced;
    reduced.limbs = {t0, t1, t2};
    return reduced_once(reduced, n);
  }
  [[nodiscard]] Value to_form(const Value& x) const { return multiply(x, r_squared); }
  [[nodiscard]] Value one() const { return to_form(Value(1)); }
};
#endif

// gcd(x, n) for an odd n, by Stein's binary way: shifts and subtractions, no division.
template <typename Value>
Value gcd_with(Value x, Value n) {
  for (x = odd_part(x); x != Value{}; x = odd_part(x)) {
    if (x < n) {
      std::swap(x, n);
    }
    x = x - n;
  }
  return n;
}

// base^exponent in m's form, base in it too.
template <typename Modulus, typename Value = typename Modulus::Value>
Value power_mod(const Modulus& m, const Value& base, const Integer& exponent) {
  Value result = m.one();
  for (unsigned i = mp::msb(exponent) + 1; i-- > 0;) {
    result = m.multiply(result, result);
    if (mp::bit_test(exponent, i)) {
      result = m.multiply(result, base);
    }
  }
  return result;
}

// Miller–Rabin with the first primes as bases: the first 12 leave no composite below 2⁶⁴, and
// the first 13 none below 3.3·10²⁴; beyond that the first 20, which no composite is known to pass.
constexpr std::array<Limb, 20> witnesses = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29,
                                            31, 37, 41, 43, 47, 53, 59, 61, 67, 71};

std::size_t witnesses_needed(const Integer& n) {
  static const Integer thirteen_suffice("3317044064679887385961981");
  if (n <= std::numeric_limits<std::uint64_t>::max()) {
    return 12;
  }
  return n < thirteen_suffice ? 13 : witnesses.size();
}

// Whether the odd n > 2 that m works modulo passes Miller–Rabin. Its comparisons are of values
// reduced below n.
template <typename Modulus, typename Value = typename Modulus::Value>
bool is_probable_prime(const Modulus& m, const Integer& n) {
  const auto reduced = [&m](const Value& x) { return reduced_once(x, m.n); };
  const Value one = reduced(m.one());
  const Value minus_one = m.n - one;
  const Integer n_less_one = n - 1;
  const unsigned twos = mp::lsb(n_less_one);
  const Integer odd = n_less_one >> twos;
  const std::size_t count = witnesses_needed(n);
  for (std::size_t w = 0; w < count; ++w) {
    if (n == witnesses[w]) {
      return true;
    }
    Value x = reduced(power_mod(m, m.to_form(Value(witnesses[w])), odd));
    if (x == one || x == minus_one) {
      continue;
    }
    bool witness = true;
    for (unsigned i = 1; i < twos && witness; ++i) {
      x = reduced(m.multiply(x, x));
      witness = x != minus_one;
    }
    if (witness) {
      return false;
    }
  }
  return true;
}

// Brent's cycle of x ↦ x² + c modulo n, and where it is: x, the value the round compares with;
// y, the value it has come to; `saved`, y before the last batch; the product of the differences.
template <typename Modulus, typename Value = typename Modulus::Value>
struct Cycle {
  const Modulus& m;
  Value c;
  Value x{};
  Value y = Value(2);
  Value saved{};
  Value product = Value(1);

  // Below n + c, and so below 2n, whether the product was reduced or not.
  [[nodiscard]] Value step(const Value& v) const { return reduced_once(m.multiply(v, v) + c, m.n); }
};

// One round of the cycle: x is moved to y, y goes `length` steps on, and `compared` more (at
// most `length`) with their differences from x multiplied together, a batch at a time, so that
// one gcd serves the batch. Gives the first gcd with n that is not 1, or 1.
template <typename Modulus, typename Value = typename Modulus::Value>
Value round_of(Cycle<Modulus>& cycle, std::uint64_t length, std::uint64_t compared) {
  constexpr std::uint64_t batch = 256;
  cycle.x = cycle.y;
  for (std::uint64_t i = 0; i < length; ++i) {
    cycle.y = cycle.step(cycle.y);
  }
  for (std::uint64_t done = 0; done < compared; done += batch) {
    cycle.saved = cycle.y;
    for (std::uint64_t i = 0; i < batch && done + i < compared; ++i) {
      cycle.y = cycle.step(cycle.y);
      cycle.product = cycle.m.multiply(cycle.product, distance(cycle.x, cycle.y));
    }
    const Value divisor = gcd_with(cycle.product, cycle.m.n);
    if (divisor != Value(1)) {
      return divisor;
    }
  }
  return Value(1);
}

// The gcd of n with the product of the differences from x of the `count` steps after `from`.
template <typename Modulus, typename Value = typename Modulus::Value>
Value gcd_of_steps(const Cycle<Modulus>& cycle, Value from, std::uint64_t count) {
  auto product = Value(1);
  for (std::uint64_t i = 0; i < count; ++i) {
    from = cycle.step(from);
    product = cycle.m.multiply(product, distance(cycle.x, from));
  }
  return gcd_with(product, cycle.m.n);
}

// The last batch made the gcd n: it ran past the factor, or the cycle closed modulo n itself.
// Through the batch again, a few steps at a time until a gcd is not 1, then one step at a time
// through those: the gcd was 1 before the batch, so one of its steps gives a gcd that is not 1.
template <typename Modulus, typename Value = typename Modulus::Value>
Value stepwise(Cycle<Modulus>& cycle) {
  constexpr std::uint64_t few = 16;
  while (gcd_of_steps(cycle, cycle.saved, few) == Value(1)) {
    for (std::uint64_t i = 0; i < few; ++i) {
      cycle.saved = cycle.step(cycle.saved);
    }
  }
  for (;;) {
    cycle.saved = cycle.step(cycle.saved);
    const Value divisor = gcd_with(distance(cycle.x, cycle.saved), cycle.m.n);
    if (divisor != Value(1)) {
      return divisor;
    }
  }
}

// A factor d of the composite n, 1 < d < n, by Pollard's rho in Brent's way, with c = 1, 2, ...
// until one gives it; 0 when `work` multiplications are made first. A round of `length` costs
// that for its first steps and twice that for the steps it compares; the last one compares only
// as many steps as the work left pays for.
template <typename Modulus, typename Value = typename Modulus::Value>
Value rho_factor(const Modulus& m, std::uint64_t work) {
  for (Limb c = 1;; ++c) {
    Cycle<Modulus> cycle{m, Value(c)};
    auto divisor = Value(1);
    for (std::uint64_t length = 1; divisor == Value(1); length *= 2) {
      if (work < length + 2) {
        return Value{};
      }
      const std::uint64_t compared = std::min(length, (work - length) / 2);
      work -= length + 2 * compared;
      divisor = round_of(cycle, length, compared);
    }
    if (divisor == m.n) {
      divisor = stepwise(cycle);
    }
    if (divisor != m.n) {
      return divisor;
    }
  }
}

// The multiplications Pollard's rho may make on an odd n that is not a square. A square factor
// p² of n has p below ∛n or leaves n/p² below it, so that n has a prime factor below ∛n; rho
// meets a prime p after about √p steps, of one or two multiplications each, and Brent's way sees
// the meeting at most about twice that late. Trials of p²q with p and q near ∛n: with 24·√∛n
// multiplications no square was missed in 3,000 at 24 and at 30 digits, nor in 500 at 36; with
// half of that none in 3,000 at 20, 24, 27 and 30 digits; a third missed 5 and 2 in 3,000 at 20
// and 24 digits, and a quarter 18 and 41 at 24 and 30. A number that has no such factor (a
// product of two primes of 20 digits) takes it all: about 2 s at proven_square_free_digits,
// where three words are needed, and 0.3 s at 38 digits.
std::uint64_t rho_work(const Integer& n) {
  constexpr double per_root = 24;
  return static_cast<std::uint64_t>(per_root *
                                    std::ceil(std::pow(n.convert_to<double>(), 1.0 / 6)));
}

// n itself when it is a probable prime or rho does not split it within its work; otherwise a
// factor 1 < d < n.
template <typename Modulus>
Integer factor_of(const Integer& n) {
  const Modulus m(n);
  if (is_probable_prime(m, n)) {
    return n;
  }
  const typename Modulus::Value factor = rho_factor(m, rho_work(n));
  return factor == typename Modulus::Value{} ? n : integer_of(factor);
}

static_assert(proven_square_free_digits <= 40);  // 10⁴⁰ < 2¹³³

#ifdef __SIZEOF_INT128__
// A factor of the odd n > 2 as factor_of gives it, in the narrowest arithmetic that holds n.
Integer factor_in_the_fittest(const Integer& n) {
  const unsigned bits = mp::msb(n) + 1;
  if (bits <= Montgomery64::bits) {
    return factor_of<Montgomery64>(n);
  }
  if (bits <= Montgomery128::bits) {
    return factor_of<Montgomery128>(n);
  }
  static_assert(Montgomery192::bits >= 133);
  return factor_of<Montgomery192>(n);
}
#else
// A factor of the odd n > 2 as factor_of gives it, in the fewest limbs that hold n.
template <std::size_t N = 1>
Integer factor_in_the_fittest(const Integer& n) {
  constexpr std::size_t widest = (133 + 2 + limb_bits - 1) / limb_bits;
  if constexpr (N < widest) {
    if (mp::msb(n) + 1 > WideMontgomery<N>::bits) {
      return factor_in_the_fittest<N + 1>(n);
    }
  }
  return factor_of<WideMontgomery<N> >(n);
}
#endif

// One piece of the product, odd: split into its square root, or into two factors, which go back
// among the pieces to split; or, prime or not split, into `found`.
void split_piece(const PrimePower& piece, std::vector<PrimePower>& pieces,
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
  const Integer d = factor_in_the_fittest(n);
  if (d == n) {
    found.push_back(piece);
    return;
  }
  pieces.push_back({d, piece.exponent});
  pieces.push_back({n / d, piece.exponent});
}

}  // namespace

std::vector<PrimePower> prime_factors(const Integer& n) {
  std::vector<PrimePower> found;
  const unsigned twos = mp::lsb(n);
  if (twos != 0) {
    found.push_back({2, twos});
  }
  std::vector<PrimePower> pieces{{n >> twos, 1}};
  while (!pieces.empty()) {
    const PrimePower piece = std::move(pieces.back());
    pieces.pop_back();
    split_piece(piece, pieces, found);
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
