// The two solving modes. Each mode repeats the solving cycle for as long as the program runs: it
// reads a, b and c, rejects a = 0 by starting the mode over, and writes the discriminant and the
// real roots of a*x^2 + b*x + c = 0.
#pragma once

namespace solver {

// Answer only: the discriminant and the roots.
[[noreturn]] void start();

// Worked solution: the root formula with the numbers put in, step by step, then the answer.
[[noreturn]] void start2();

}  // namespace solver
