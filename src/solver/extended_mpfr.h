// The x87 extended format carried out in software, through GNU MPFR, for the architectures whose
// long double is another format: a 64-bit significand, rounding to nearest, and x87's exponent
// range with its subnormals. Every operation rounds as the x87 unit rounds it, so the solver
// gives the same values on every architecture.
#pragma once

#include <gmp.h>
#include <mpfr.h>

namespace solver {

// A value as MPFR's custom interface keeps one: its kind (whose sign is the number's), its
// exponent and its significand, held here rather than on the heap, so that values copy as plain
// data and no operation allocates.
struct mpfr_extended {
  static constexpr mpfr_prec_t precision = 64;

  mpfr_extended() = default;
  // Exact: a float's 24-bit significand and exponent fit. Made from the float's bits, without
  // MPFR.
  explicit mpfr_extended(float value);

  int kind = MPFR_ZERO_KIND;
  mpfr_exp_t exponent = 0;
  mp_limb_t significand[(precision + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS] = {};
};

// x87's exponent range in MPFR, for this thread, while one of these lives (nothing else may set
// the range meanwhile); the range the thread had comes back when the last one ends. MPFR keeps
// the range for each thread, and setting it costs about as much as a short operation, so a
// computation sets it once for all its steps. An operation done while none lives sets the range
// for itself alone, so every operation below rounds in x87's range either way.
class x87_range {
 public:
  x87_range();
  ~x87_range();
  x87_range(const x87_range&) = delete;
  x87_range& operator=(const x87_range&) = delete;

 private:
  mpfr_exp_t previous_smallest_ = 0;
  mpfr_exp_t previous_largest_ = 0;
};

// What solve_in holds while it computes in this way: x87's range, set once for the whole solution.
x87_range range_for(const mpfr_extended& kind_of_value);

mpfr_extended operator+(const mpfr_extended& left, const mpfr_extended& right);
mpfr_extended operator-(const mpfr_extended& left, const mpfr_extended& right);
mpfr_extended operator*(const mpfr_extended& left, const mpfr_extended& right);
mpfr_extended operator/(const mpfr_extended& left, const mpfr_extended& right);
// Exact, and without MPFR: the sign changes.
mpfr_extended operator-(const mpfr_extended& value);
mpfr_extended square_root(const mpfr_extended& value);

// Rounded to single precision, to nearest: once, from the 64-bit value, as x87's store does.
float single(const mpfr_extended& value);

}  // namespace solver
