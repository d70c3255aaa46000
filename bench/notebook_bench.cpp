// The notebook's whole solution, from the three typed tokens to the answer line: 10,000 equations
// of coefficients with up to 12 digits (integers, decimals and fractions, made the same every
// time), and one equation of 1,000-digit coefficients. Each iteration is one equation, so the
// CPU column is the time of one solution.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "exact.h"

namespace {

using exact::Coefficient;
using exact::parse_number;

using Tokens = std::array<std::string, 3>;

// Up to `digits` random digits, with a sign, as an integer, a decimal or a fraction.
std::string random_token(std::mt19937_64& random, int digits) {
  std::uniform_int_distribution<int> digit(0, 9);
  const int length = std::uniform_int_distribution<int>(1, digits)(random);
  std::string token = digit(random) < 5 ? "-" : "";
  token += static_cast<char>('1' + digit(random) % 9);
  for (int i = 1; i < length; ++i) {
    token += static_cast<char>('0' + digit(random));
  }
  const int form = std::uniform_int_distribution<int>(0, 3)(random);
  if (form == 1 && length > 2) {
    token.insert(token.size() - 2, ",");
  } else if (form == 2) {
    token += "/" + std::to_string(std::uniform_int_distribution<int>(2, 999'999)(random));
  }
  return token;
}

std::vector<Tokens> twelve_digit_equations() {
  std::mt19937_64 random(12);
  std::vector<Tokens> equations(10'000);
  for (Tokens& tokens : equations) {
    for (std::string& token : tokens) {
      token = random_token(random, 12);
    }
  }
  return equations;
}

Coefficient read(const std::string& token) { return parse_number(token).coefficient; }

void solve(benchmark::State& state, const std::vector<Tokens>& equations) {
  std::size_t next = 0;
  for (auto _ : state) {
    const Tokens& tokens = equations[next];
    next = (next + 1) % equations.size();
    auto lines = solution_lines(read(tokens[0]), read(tokens[1]), read(tokens[2]));
    benchmark::DoNotOptimize(lines);
  }
}

void twelve_digit_coefficients(benchmark::State& state) {
  static const std::vector<Tokens> equations = twelve_digit_equations();
  solve(state, equations);
}
BENCHMARK(twelve_digit_coefficients)->Iterations(10'000)->Unit(benchmark::kMicrosecond);

// Two roots, irrational, of 1,000-digit integers (a > 0 > c): the discriminant has about 2,000
// digits.
void thousand_digit_coefficients(benchmark::State& state) {
  std::mt19937_64 random(1'000);
  Tokens tokens;
  for (std::string& token : tokens) {
    token = std::to_string(1 + random() % 9);
    while (token.size() < 1'000) {
      token += static_cast<char>('0' + random() % 10);
    }
  }
  tokens[2].insert(0, "-");
  solve(state, {tokens});
}
BENCHMARK(thousand_digit_coefficients)->Unit(benchmark::kMillisecond);

}  // namespace
