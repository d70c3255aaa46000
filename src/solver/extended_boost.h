// The x87 extended format carried out in software by Boost.Multiprecision, header-only, for the
// page: a 64-bit significand, rounding to nearest and x87's exponent range. It is no general x87,
// and serves the solver only within two limits, which solve_in keeps (tests/extended_ways_test.cpp
// shows both, and that solve_in never goes beyond them):
// - there are no subnormals: a result below x87's smallest normal value is lost;
// - a difference (- of values of one sign, + of values of opposite signs) rounds wrongly in Boost
//   1.74 when the operands' exponents differ by exactly 65 and the larger one's significand is
//   odd.
// solve_in's operands of + and - have at most 48 significant bits (products of two floats, sums
// of floats), so none is odd at the 64th bit, and its values stay within about 2^-300 and 2^300.
#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cstdint>

namespace solver {

struct boost_extended {
  using format = boost::multiprecision::number<
      boost::multiprecision::cpp_bin_float<64, boost::multiprecision::digit_base_2, void,
                                           std::int32_t, -16382, 16383>,
      boost::multiprecision::et_off>;

  // The limits above, for the tests and for anyone who would use the type elsewhere.
  static constexpr bool has_subnormals = false;
  // Operands of + and - of at most this many significant bits are never odd at the 64th, and
  // their sums round right.
  static constexpr int widest_safe_sum_operand = 63;
  static constexpr int exponent_difference_misrounded = 65;

  boost_extended() = default;
  // Exact: a float has 24 significant bits and lies well within the range.
  explicit boost_extended(float single_value) : value(single_value) {}
  explicit boost_extended(const format& exact) : value(exact) {}

  format value;
};

inline boost_extended operator+(const boost_extended& left, const boost_extended& right) {
  return boost_extended{left.value + right.value};
}
inline boost_extended operator-(const boost_extended& left, const boost_extended& right) {
  return boost_extended{left.value - right.value};
}
inline boost_extended operator*(const boost_extended& left, const boost_extended& right) {
  return boost_extended{left.value * right.value};
}
inline boost_extended operator/(const boost_extended& left, const boost_extended& right) {
  return boost_extended{left.value / right.value};
}
inline boost_extended operator-(const boost_extended& value) {
  return boost_extended{-value.value};
}
inline boost_extended square_root(const boost_extended& value) {
  return boost_extended{sqrt(value.value)};
}

// Rounded to single precision, to nearest, once.
inline float single(const boost_extended& value) { return value.value.convert_to<float>(); }

// Nothing to hold while a solution is computed: the range is in the type.
struct no_boost_range {};
inline no_boost_range range_for(const boost_extended& /*kind_of_value*/) { return {}; }

}  // namespace solver
