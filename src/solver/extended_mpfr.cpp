#include "extended_mpfr.h"

namespace solver {

namespace {

// x87's range in MPFR's terms, where a significand lies in [1/2, 1): the largest finite value is
// just under 2^16384, the smallest normal one 2^-16382 and the smallest subnormal 2^-16445, whose
// exponent is the normal one's less the 63 bits a subnormal can lose.
constexpr mpfr_exp_t largest_exponent = 16384;
constexpr mpfr_exp_t smallest_exponent = -16381 - (mpfr_extended::precision - 1);
constexpr mpfr_rnd_t to_nearest = MPFR_RNDN;

// An mpfr_t that reads and writes the storage of `value`. MPFR writes only the result's.
void view(mpfr_ptr number, const mpfr_extended& value) {
  mpfr_custom_init_set(number, value.kind, value.exponent, mpfr_extended::precision,
                       const_cast<mp_limb_t*>(value.significand));
}

// The result of `operation` on an mpfr_t, rounded as x87 rounds: to 64 bits, then to a subnormal
// where it falls below the normal range. The range is set for every operation, since MPFR keeps
// it for each thread and others may change it.
template <class Operation>
mpfr_extended rounded(Operation operation) {
  mpfr_set_emin(smallest_exponent);
  mpfr_set_emax(largest_exponent);
  mpfr_extended result;
  mpfr_t number;
  view(number, result);
  const int direction = operation(number);
  mpfr_subnormalize(number, direction, to_nearest);
  result.kind = mpfr_custom_get_kind(number);
  result.exponent = mpfr_custom_get_exp(number);
  return result;
}

template <class Function>
mpfr_extended binary(Function function, const mpfr_extended& left, const mpfr_extended& right) {
  mpfr_t x;
  mpfr_t y;
  view(x, left);
  view(y, right);
  return rounded([&](mpfr_ptr result) { return function(result, x, y, to_nearest); });
}

template <class Function>
mpfr_extended unary(Function function, const mpfr_extended& value) {
  mpfr_t x;
  view(x, value);
  return rounded([&](mpfr_ptr result) { return function(result, x, to_nearest); });
}

}  // namespace

mpfr_extended::mpfr_extended(float value) {
  *this = rounded([value](mpfr_ptr result) { return mpfr_set_flt(result, value, to_nearest); });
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

mpfr_extended operator-(const mpfr_extended& value) { return unary(mpfr_neg, value); }

mpfr_extended square_root(const mpfr_extended& value) { return unary(mpfr_sqrt, value); }

float single(const mpfr_extended& value) {
  mpfr_t x;
  view(x, value);
  return mpfr_get_flt(x, to_nearest);
}

}  // namespace solver
