#include "extended_mpfr.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace solver {

namespace {

static_assert(std::numeric_limits<float>::is_iec559, "float is not IEEE single precision");
static_assert(GMP_NAIL_BITS == 0 && (GMP_NUMB_BITS == 64 || GMP_NUMB_BITS == 32),
              "a significand is not held in one 64-bit or two 32-bit limbs");

// x87's range in MPFR's terms, where a significand lies in [1/2, 1): the largest finite value is
// just under 2^16384, the smallest normal one 2^-16382 and the smallest subnormal 2^-16445, whose
// exponent is the normal one's less the 63 bits a subnormal can lose.
constexpr mpfr_exp_t largest_exponent = 16384;
constexpr mpfr_exp_t smallest_normal_exponent = -16381;
constexpr mpfr_exp_t smallest_exponent = smallest_normal_exponent - (mpfr_extended::precision - 1);
constexpr mpfr_rnd_t to_nearest = MPFR_RNDN;

// How many x87_range objects this thread has alive: the range is x87's while there is one.
thread_local int ranges_alive = 0;

std::uint64_t significand_of(const mpfr_extended& value) {
  if constexpr (GMP_NUMB_BITS == 64) {
    return value.significand[0];
  } else {
    return static_cast<std::uint64_t>(value.significand[1]) << 32 | value.significand[0];
  }
}

void set_significand(mpfr_extended& value, std::uint64_t bits) {
  if constexpr (GMP_NUMB_BITS == 64) {
    value.significand[0] = bits;
  } else {
    value.significand[1] = static_cast<mp_limb_t>(bits >> 32);
    value.significand[0] = static_cast<mp_limb_t>(bits);
  }
}

// An mpfr_t that reads and writes the storage of `value`. MPFR writes only the result's.
void view(mpfr_ptr number, const mpfr_extended& value) {
  mpfr_custom_init_set(number, value.kind, value.exponent, mpfr_extended::precision,
                       const_cast<mp_limb_t*>(value.significand));
}

// The result of `operation` on an mpfr_t, rounded as x87 rounds: to 64 bits in x87's range, then
// to a subnormal where it falls below the normal range.
template <class Operation>
mpfr_extended rounded_in_range(Operation operation) {
  mpfr_extended result;
  mpfr_t number;
  view(number, result);
  const int direction = operation(number);
  if (mpfr_regular_p(number) && mpfr_get_exp(number) < smallest_normal_exponent) {
    mpfr_subnormalize(number, direction, to_nearest);
  }
  result.kind = mpfr_custom_get_kind(number);
  result.exponent = mpfr_custom_get_exp(number);
  return result;
}

template <class Operation>
mpfr_extended rounded(Operation operation) {
  if (ranges_alive == 0) {
    const x87_range range;
    return rounded_in_range(operation);
  }
  return rounded_in_range(operation);
}

template <class Function>
mpfr_extended binary(Function function, const mpfr_extended& left, const mpfr_extended& right) {
  mpfr_t x;
  mpfr_t y;
  view(x, left);
  view(y, right);
  return rounded([&](mpfr_ptr result) { return function(result, x, y, to_nearest); });
}

// The float nearest to 0.significand * 2^exponent, ties to even, as its bits less the sign; the
// significand's leading bit is set. Beyond the largest float it is infinite.
std::uint32_t nearest_float_bits(std::uint64_t significand, mpfr_exp_t exponent) {
  constexpr std::uint32_t infinity = 0x7f800000;
  constexpr mpfr_exp_t subnormal_unit = -149;  // the power of two of the smallest subnormal
  if (exponent > std::numeric_limits<float>::max_exponent) {
    return infinity;
  }
  // The power of two of the float's last bit: 24 bits below the leading one, or the subnormals'.
  const mpfr_exp_t unit =
      std::max<mpfr_exp_t>(exponent - std::numeric_limits<float>::digits, subnormal_unit);
  const mpfr_exp_t dropped = unit - (exponent - mpfr_extended::precision);  // 40 or more
  if (dropped > mpfr_extended::precision) {
    return 0;  // below half the smallest subnormal
  }
  // Two shifts, so that all 64 bits can be dropped.
  std::uint64_t kept = significand >> (dropped - 1) >> 1;
  const std::uint64_t rest = significand & (~std::uint64_t{0} >> (64 - dropped));
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  if (rest > half || (rest == half && kept % 2 == 1)) {
    ++kept;
  }
  // The leading bit of a normal value adds itself to the exponent field, and a carry out of the
  // significand moves the value on to the next power of two: past the largest float, to infinity.
  return (static_cast<std::uint32_t>(unit - subnormal_unit) << 23) +
         static_cast<std::uint32_t>(kept);
}

}  // namespace

x87_range::x87_range() {
  if (ranges_alive++ == 0) {
    previous_smallest_ = mpfr_get_emin();
    previous_largest_ = mpfr_get_emax();
    mpfr_set_emin(smallest_exponent);
    mpfr_set_emax(largest_exponent);
  }
}

x87_range::~x87_range() {
  if (--ranges_alive == 0) {
    mpfr_set_emin(previous_smallest_);
    mpfr_set_emax(previous_largest_);
  }
}

x87_range range_for(const mpfr_extended& /*kind_of_value*/) { return {}; }

mpfr_extended::mpfr_extended(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int sign = bits >> 31 == 0 ? 1 : -1;
  const std::uint32_t biased_exponent = bits >> 23 & 0xff;
  const std::uint32_t fraction = bits & 0x7fffff;
  if (biased_exponent == 0xff) {
    kind = fraction == 0 ? sign * MPFR_INF_KIND : MPFR_NAN_KIND;
    return;
  }
  if (biased_exponent == 0 && fraction == 0) {
    kind = sign * MPFR_ZERO_KIND;
    return;
  }
  // value = whole * 2^power; a subnormal has no leading bit and the smallest normal's power.
  const std::uint64_t whole = biased_exponent == 0 ? fraction : fraction | 0x800000;
  const int power = static_cast<int>(std::max<std::uint32_t>(biased_exponent, 1)) - 150;
  const int shift = std::countl_zero(whole);
  kind = sign * MPFR_REGULAR_KIND;
  exponent = power + 64 - shift;
  set_significand(*this, whole << shift);
}

mpfr_extended operator+(const mpfr_extended& left, const mpfr_extended& right) {
  return binary(mpfr_add, left, right);
}

mpfr_extended operator-(const mpfr_extended& left, const mpfr_extended& right) {
  return binary(mpfr_sub, left, right);
}

mpfr_extended operator*(const mpfr_extended& left, const mpfr_extended& right) {
  return binary(mpfr_mul, left, right);
}

mpfr_extended operator/(const mpfr_extended& left, const mpfr_extended& right) {
  return binary(mpfr_div, left, right);
}

// A NaN's kind, 0, has no sign to change, as MPFR keeps none for it.
mpfr_extended operator-(const mpfr_extended& value) {
  mpfr_extended negated = value;
  negated.kind = -value.kind;
  return negated;
}

mpfr_extended square_root(const mpfr_extended& value) {
  mpfr_t x;
  view(x, value);
  return rounded([&](mpfr_ptr result) { return mpfr_sqrt(result, x, to_nearest); });
}

// A regular value is rounded from its bits; zeros, infinities and NaN go through MPFR.
float single(const mpfr_extended& value) {
  if (std::abs(value.kind) != MPFR_REGULAR_KIND) {
    mpfr_t x;
    view(x, value);
    return mpfr_get_flt(x, to_nearest);
  }
  const std::uint32_t sign = value.kind < 0 ? 0x80000000U : 0;
  return std::bit_cast<float>(sign | nearest_float_bits(significand_of(value), value.exponent));
}

}  // namespace solver
