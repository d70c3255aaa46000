// Standard input for whole runs of the program: a menu choice, then cycles of coefficients.
#pragma once

#include <cstddef>
#include <string>

namespace sessions {

enum class Mode { answer_only = 1, worked_solution = 2 };

// The menu choice of `mode`, then `cycles` cycles of coefficients, one cycle a line. Of every 100
// cycles about 55 have two roots (half of them with whole coefficients and whole roots, half with
// decimals), 20 one root, 23 no root, and 2 are a = 0 rejections, each of which starts the mode
// over. The text depends on nothing but the arguments, and a longer session begins with the
// whole of a shorter one.
std::string input(Mode mode, std::size_t cycles);

// The same mix of `equations` for the notebook (quadratic --notebook), one equation a line: the
// decimals with a comma in every other equation that has them, and the a = 0 lines as whole
// linear equations, which the notebook solves.
std::string notebook_input(std::size_t equations);

}  // namespace sessions
