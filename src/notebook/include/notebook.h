// The school notebook: an equation as a textbook writes it, or the coefficients, read exactly as
// typed (integers, decimals with a comma or a point, fractions), and each equation solved
// exactly, step by step, one after another until the input ends.
#pragma once

namespace notebook {

[[noreturn]] void start();

}  // namespace notebook
