#include "arithmetic.h"

#if defined(QUADRATIC_EXTENDED_MPFR)
#include "extended_mpfr.h"
#elif defined(QUADRATIC_EXTENDED_BOOST)
#include "extended_boost.h"
#else
#include <limits>
#endif

namespace solver {

#if defined(QUADRATIC_EXTENDED_MPFR)
using extended = mpfr_extended;
#elif defined(QUADRATIC_EXTENDED_BOOST)
using extended = boost_extended;
#else
// The build chooses MPFR wherever long double is another format; this one must not lose x87's
// unnoticed.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double is not the x87 extended format here: build with MPFR");
using extended = long double;
#endif

Solution solve(float a, float b, float c) { return solve_in<extended>(a, b, c); }

}  // namespace solver
