// The notebook's reading of a token over arbitrary bytes: a byte outside the numbers' alphabet
// is never a number; a number's typed text, read again, gives its magnitude back; and a number
// of up to about 300 digits solves through to an answer line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exact.h"
#include "fuzz_check.h"

namespace {

using exact::Coefficient;
using exact::parse_number;
using exact::Verdict;

bool in_alphabet(std::string_view token) {
  const std::string_view minus = "\u2212";
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token.substr(i).starts_with(minus)) {
      i += minus.size() - 1;
    } else if (std::string_view("0123456789,.eE+-/").find(token[i]) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// The typed text as a token again: "·10⁻³" back to "e-3".
std::string as_token(const std::string& typed) {
  const std::string times_ten = "\u00b710";
  const std::size_t at = typed.find(times_ten);
  if (at == std::string::npos) {
    return typed;
  }
  static const std::string_view superscripts[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string token = typed.substr(0, at) + "e";
  std::string_view rest = std::string_view(typed).substr(at + times_ten.size());
  if (rest.starts_with("⁻")) {
    token += '-';
    rest.remove_prefix(std::string_view("⁻").size());
  }
  while (!rest.empty()) {
    bool found = false;
    for (std::size_t d = 0; d < 10 && !found; ++d) {
      found = rest.starts_with(superscripts[d]);
      if (found) {
        token += static_cast<char>('0' + d);
        rest.remove_prefix(superscripts[d].size());
      }
    }
    fuzz::check(found, "the exponent of the typed text is superscript digits");
  }
  return token;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  const auto parsed = parse_number(token);
  if (parsed.verdict != Verdict::number) {
    return 0;
  }
  fuzz::check(in_alphabet(token), "a number holds only digits, separators, signs, e and /");
  const Coefficient& number = parsed.coefficient;
  const auto again = parse_number(as_token(number.typed));
  fuzz::check(again.verdict == Verdict::number, "the typed text reads as a number");
  fuzz::check(again.coefficient.value == abs(number.value), "the typed text keeps the value");
  // Solving a number of thousands of digits takes seconds under the sanitizers, Boost's gcd
  // keeping every rational in lowest terms: only those within 300 digits or so are solved here
  // (the benchmark times the larger ones).
  const auto bits = [](const exact::Integer& n) {
    return n == 0 ? 0U : boost::multiprecision::msb(n);
  };
  if (bits(abs(numerator(number.value))) < 1'000 && bits(denominator(number.value)) < 1'000) {
    const Coefficient one{1, "1"};
    const Coefficient minus_one{-1, "1"};
    for (const auto& lines :
         {solution_lines(number, one, minus_one), solution_lines(one, number, minus_one),
          solution_lines(minus_one, one, number)}) {
      fuzz::check(!lines.empty() && lines.back().starts_with("Ответ: "), "an answer line ends");
    }
  }
  return 0;
}
