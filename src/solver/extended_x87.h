// The x87 extended format as the hardware carries it: long double, where it is that format.
#pragma once

#include <cfloat>
#include <cmath>

namespace solver {

// Where float expressions are carried in x87 registers (FLT_EVAL_METHOD 2, as on i386), g++
// does not round a conversion to float (C++ has no -fexcess-precision=standard there): only a
// store to memory does, and a volatile one cannot be kept in a register. Elsewhere the
// conversion itself rounds.
inline float single(long double value) {
#if FLT_EVAL_METHOD == 0
  return static_cast<float>(value);
#else
  const volatile float stored = static_cast<float>(value);
  return stored;
#endif
}

inline long double square_root(long double value) { return std::sqrt(value); }

// The hardware keeps no state that a solution must set: nothing to hold while it computes.
struct no_range {};
inline no_range range_for(long double /*kind_of_value*/) { return {}; }

}  // namespace solver
