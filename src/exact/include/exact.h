// The notebook's numbers, kept exactly as fractions of big integers, and its worked solutions:
// the reading of one typed number, and the steps of a·x² + b·x + c = 0 as UTF-8 lines.
#pragma once

#ifdef QUADRATIC_EXACT_GMP
#include <boost/multiprecision/gmp.hpp>
#else
#include <boost/multiprecision/cpp_int.hpp>
#endif
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace exact {

// The big integers and fractions, one name for each whichever arithmetic the build has: GMP's
// through Boost's own adaptor, many times faster at every size, where GMP can be had; Boost's
// cpp_int where it cannot (Debian has no GMP for mingw-w64, nor emscripten for the page). Both
// give the same values, and so the same text.
#ifdef QUADRATIC_EXACT_GMP
using Integer = boost::multiprecision::mpz_int;
using Rational = boost::multiprecision::mpq_rational;
#else
using Integer = boost::multiprecision::cpp_int;
using Rational = boost::multiprecision::cpp_rational;
#endif

// A coefficient as the student typed it: the exact value, and the text the steps show it by
// ("2,5", "1/3", "0,75" for 0.75, "1·10⁻³" for 1e-3 ...; UTF-8, without its sign, which the steps
// place themselves).
struct Coefficient {
  Rational value;
  std::string typed;
};

enum class Verdict { number, not_a_number, zero_denominator, too_long, exponent_too_large };

struct Parsed {
  Verdict verdict = Verdict::not_a_number;
  Coefficient coefficient;  // only for Verdict::number
};

// The limits of one token: digits in all of it (the exponent's and both parts of a fraction
// count too), and the size of its decimal exponent.
inline constexpr std::size_t max_digits = 10'000;
inline constexpr long max_exponent = 10'000;

// Reads one token (no blanks in it; UTF-8; sign '+', '-' or U+2212 '−') as a number: an integer,
// a decimal with ',' or '.', optionally with an exponent (1e-3, 2,5E4), or a fraction of integers
// (1/3, -7/2). Anything else is not_a_number ("x^2", "2,5,5", "--3", "1/0" is zero_denominator);
// beyond max_digits it is too_long, found without reading more than the limit's worth, and with
// an exponent beyond max_exponent (1e99999) exponent_too_large.
Parsed parse_number(std::string_view token);

// An equation as a textbook writes it (5x² = 9x + 2, x(x + 4) = 21, x²/3 − x/2 = 1), read into
// a·x² + b·x + c = 0 with the school's first steps. The text is UTF-8; the unknown is one letter,
// Latin or the Cyrillic х; numbers are those parse_number reads, without their sign (1/3x is
// (1/3)·x); + - −, * · ×, a product without a sign (2x, 2(x + 1), (x + 1)(x − 2)), powers ², ³
// and ^n with n up to max_power, brackets, and division by a number or by a bracket of numbers.
// Without '=' the equation is … = 0.
inline constexpr std::size_t max_equation_characters = 10'000;
inline constexpr unsigned max_power = 10;

enum class EquationProblem {
  none,
  too_long,            // more than max_equation_characters
  unknown_character,   // a character no equation holds
  expected_operand,    // a sign, a bracket or the end where a number, the unknown or '(' belongs
  missing_sign,        // a number right after a factor (x2, (x + 1)3): the sign is missing
  unbalanced_bracket,  // a ')' without its '(', or a '(' never closed
  two_equals,          // a second '='
  empty_side,          // nothing before or after '='
  two_letters,         // a second letter for the unknown
  reserved_letter,     // a, b, c, D, i, k or e, which the solution uses for other things
  unknown_in_denominator,
  unknown_in_exponent,
  unknown_under_root,  // √x, sqrt(x + 1): no longer a quadratic equation
  root_of_number,      // √2: the coefficients are rational
  bad_exponent,        // not a whole number after ^
  power_too_large,     // a power beyond max_power
  power_of_power,      // x^2^3, x²³: brackets are wanted
  division_by_zero,
  number_not_read,   // a number that parse_number refuses: `verdict` says why
  too_complex,       // opening the brackets would cost too much (deep nesting, huge powers)
  degree_above_two,  // after the brackets are opened: `degree` says which
};

struct EquationReading {
  EquationProblem problem = EquationProblem::none;
  // Where the problem is: a byte offset into the text, at the first character that could not be
  // read (the text's size for its end).
  std::size_t position = 0;
  Verdict verdict = Verdict::number;  // for number_not_read
  unsigned degree = 0;                // for degree_above_two
  // On success: the letter as typed (UTF-8), the first steps, one line each (the equation as
  // read first), and the integer coefficients they end with.
  std::string letter;
  std::vector<std::string> steps;
  Coefficient a;
  Coefficient b;
  Coefficient c;
};

EquationReading read_equation(std::string_view text);

// The whole worked solution of an equation read without a problem: its first steps, then the
// solution of the coefficients they end with, written with the letter that was typed.
std::vector<std::string> equation_solution_lines(const EquationReading& equation);

// The whole worked solution of a·x² + b·x + c = 0 in the school's notation, one UTF-8 string a
// line, no line ends; the last line is the answer line ("Ответ: ...").
std::vector<std::string> solution_lines(const Coefficient& a, const Coefficient& b,
                                        const Coefficient& c);

}  // namespace exact
