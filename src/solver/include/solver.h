// The two solving modes and the notebook. Each mode repeats the solving cycle for as long as the
// program runs: it reads a, b and c, rejects a = 0 by starting the mode over, and writes the
// discriminant and the real roots of a*x^2 + b*x + c = 0.
#pragma once

namespace solver {

// Answer only: the discriminant and the roots.
[[noreturn]] void start();

// Worked solution: the root formula with the numbers put in, step by step, then the answer.
[[noreturn]] void start2();

// The school notebook: the coefficients read exactly as typed (integers, decimals with a comma or
// a point, fractions), and each equation solved exactly, step by step, one after another until
// the input ends.
[[noreturn]] void notebook();

}  // namespace solver
