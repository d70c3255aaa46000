// The prime factors of what the small primes leave of a radicand, by Miller–Rabin and Pollard's
// rho (Brent's variant), in fixed-width arithmetic: such a number has at most
// proven_square_free_digits digits, and allocating big integers would cost more than the search.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "exact_parts.h"

namespace exact {

namespace {

namespace mp = boost::multiprecision;

// Wide enough for a number of proven_square_free_digits digits (below 2¹³³), and for the product
// of two of them.
using Word = mp::number<mp::cpp_int_backend<136, 136, mp::unsigned_magnitude, mp::unchecked>>;
using Product = mp::number<mp::cpp_int_backend<272, 272, mp::unsigned_magnitude, mp::unchecked>>;
static_assert(proven_square_free_digits <= 40);

// Arithmetic modulo n, in 64 bits where n fits 62 of them (so that x² + c mod n cannot overflow;
// far the commonest case, and ten times faster), otherwise in Word.
#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 DoubleWord;  // NOLINT(modernize-use-using)
#else
using DoubleWord = mp::uint128_t;
#endif

struct NativeModulus {
  std::uint64_t n;
  std::uint64_t multiply(std::uint64_t x, std::uint64_t y) const {
    return static_cast<std::uint64_t>(DoubleWord(x) * y % n);
  }
};

struct WideModulus {
  Word n;
  Word multiply(const Word& x, const Word& y) const {
    Product product = Product(x) * Product(y);
    product %= Product(n);
    return Word(product);
  }
};

std::uint64_t gcd_with(std::uint64_t x, std::uint64_t n) { return std::gcd(x, n); }
Word gcd_with(const Word& x, const Word& n) { return mp::gcd(x, n); }

template <typename Modulus, typename Value>
Value power_mod(const Modulus& m, Value base, Value exponent) {
  Value result = 1;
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
  Value odd = n - 1;
  unsigned twos = 0;
  for (; (odd & 1) == 0; odd >>= 1) {
    ++twos;
  }
  for (const unsigned base : bases) {
    if (n == base) {
      return true;
    }
    Value x = power_mod(m, Value(base), odd);
    if (x == 1 || x == n - 1) {
      continue;
    }
    bool witness = true;
    for (unsigned i = 1; i < twos && witness; ++i) {
      x = m.multiply(x, x);
      witness = x != n - 1;
    }
    if (witness) {
      return false;
    }
  }
  return true;
}

// A factor d of the composite n, 1 < d < n, by Brent's cycle of x ↦ x² + c, the differences
// multiplied together a batch at a time so that one gcd serves the batch. 0 when the work left
// runs out first.
template <typename Modulus, typename Value>
Value rho_factor(const Modulus& m, std::uint64_t& work) {
  constexpr std::uint64_t batch = 64;
  const Value n = m.n;
  const auto distance = [](const Value& x, const Value& y) {
    return x > y ? Value(x - y) : Value(y - x);
  };
  for (Value c = 1;; ++c) {
    const auto step = [&](const Value& x) { return Value((m.multiply(x, x) + c) % n); };
    Value y = 2;
    Value x;
    Value saved;
    Value product = 1;
    Value divisor = 1;
    for (std::uint64_t length = 1; divisor == 1; length *= 2) {
      // length steps to move x on, and length more, each with a multiplication into the product.
      if (work < 3 * length) {
        return 0;
      }
      work -= 3 * length;
      x = y;
      for (std::uint64_t i = 0; i < length; ++i) {
        y = step(y);
      }
      for (std::uint64_t done = 0; done < length && divisor == 1; done += batch) {
        saved = y;
        for (std::uint64_t i = 0; i < batch && done + i < length; ++i) {
          y = step(y);
          product = m.multiply(product, distance(x, y));
        }
        divisor = gcd_with(product, n);
      }
    }
    if (divisor == n) {
      // The batch ran past the factor, or the cycle closed modulo n itself: through the batch
      // again, one step at a time.
      do {
        saved = step(saved);
        divisor = gcd_with(distance(x, saved), n);
      } while (divisor == 1);
    }
    if (divisor != n) {
      return divisor;
    }
  }
}

Integer integer_of(std::uint64_t n) { return Integer(n); }
Integer integer_of(const Word& n) { return Integer(n); }

// n's factors appended to `found`, each prime with its exponent, or as an unsplit composite
// where the work ran out.
void split(const Integer& n, unsigned exponent, std::uint64_t& work,
           std::vector<PrimePower>& found);

template <typename Modulus, typename Value>
void split_in(const Modulus& m, unsigned exponent, std::uint64_t& work,
              std::vector<PrimePower>& found) {
  const Integer n = integer_of(m.n);
  if (is_probable_prime<Modulus, Value>(m)) {
    found.push_back({n, exponent});
    return;
  }
  const Value factor = rho_factor<Modulus, Value>(m, work);
  if (factor == 0) {
    found.push_back({n, exponent});
    return;
  }
  const Integer d = integer_of(factor);
  split(d, exponent, work, found);
  split(n / d, exponent, work, found);
}

void split(const Integer& n, unsigned exponent, std::uint64_t& work,
           std::vector<PrimePower>& found) {
  if (n == 1) {
    return;
  }
  const Integer root = mp::sqrt(n);
  if (root * root == n) {
    split(root, 2 * exponent, work, found);
    return;
  }
  if (mp::msb(n) < 62) {
    split_in<NativeModulus, std::uint64_t>({n.convert_to<std::uint64_t>()}, exponent, work, found);
  } else {
    split_in<WideModulus, Word>({Word(n)}, exponent, work, found);
  }
}

}  // namespace

std::vector<PrimePower> prime_factors(const Integer& n, std::uint64_t work) {
  std::vector<PrimePower> found;
  split(n, 1, work, found);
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
