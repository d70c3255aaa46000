// The notebook's numbers, kept exactly as fractions of big integers, and its worked solutions:
// the reading of one typed number, and the steps of a·x² + b·x + c = 0 as UTF-8 lines.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace exact {

using Rational = boost::multiprecision::cpp_rational;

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

// The whole worked solution of a·x² + b·x + c = 0 in the school's notation, one UTF-8 string a
// line, no line ends; the last line is the answer line ("Ответ: ...").
std::vector<std::string> solution_lines(const Coefficient& a, const Coefficient& b,
                                        const Coefficient& c);

}  // namespace exact
