// Writing and reading one number, over mixes of the values and texts the program meets: small
// integers, short decimals, values near the notation's switches to exponent form, and numbers
// with long digit strings. Each iteration is one call, so the time column is nanoseconds per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "allocation_counter.h"
#include "notation.h"
#include "reading.h"

namespace {

using allocation_counter::allocations;

// Reports the allocations made per call since `before`; the hot paths are meant to make none.
void report_allocations(benchmark::State& state, std::size_t before) {
  const std::size_t made = allocations() - before;
  if (!allocation_counter::in_effect()) {
    state.SkipWithError("allocations are not being counted");
    return;
  }
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}

constexpr float small_integers[] = {0, 1, 2, -3, 4, -1, 5, 7, -12, 10, 42, -100, 64, 9};
constexpr float decimals[] = {0.5f,   2.5f,     -1.25f, 0.1f,  1.0f / 3, 3.14159f,
                              -0.75f, 2.71828f, 0.2f,   12.5f, -0.125f,  1.41421f};
constexpr float notation_boundaries[] = {
    // Around 1e-4, below which general notation turns to exponent form.
    0.0001f, 0.000099999f, 0.000100001f, 1e-5f,
    // Around 1e6, from which it does too; 999999.5 rounds up to 1e+006.
    999999.0f, 999999.5f, 1e6f, 123456.7f,
    // The ends of the float range, and the values that are no ordinary number.
    1e38f, 3.4028235e38f, 1.17549435e-38f, std::numeric_limits<float>::denorm_min(), -0.0f,
    std::numeric_limits<float>::infinity()};
// Values whose exact decimal expansions are long, so each one is rounded to six digits.
constexpr float full_precision[] = {16777215.0f,   0.123456789f, 1234567.89f,  3.33333333f,
                                    8388607.5f,    1.41421356f,  -2.23606798f, 7.12345678e-9f,
                                    6.0221408e23f, 299792.458f,  0.999999940f, 1.00000012f};

void format_number(benchmark::State& state, std::span<const float> mix) {
  char text[console::number_text_capacity];
  std::size_t next = 0;
  const std::size_t before = allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::format_number(mix[next], text));
    benchmark::ClobberMemory();
    next = next + 1 == mix.size() ? 0 : next + 1;
  }
  report_allocations(state, before);
}

BENCHMARK_CAPTURE(format_number, small_integers, small_integers);
BENCHMARK_CAPTURE(format_number, decimals, decimals);
BENCHMARK_CAPTURE(format_number, notation_boundaries, notation_boundaries);
BENCHMARK_CAPTURE(format_number, full_precision, full_precision);

// The numbers of a mix, each on its own line, read over and over from memory as standard input
// would be read from its buffer.
struct CyclingSource {
  std::string text;
  std::size_t at = 0;

  explicit CyclingSource(std::span<const std::string_view> numbers) {
    for (const std::string_view number : numbers) {
      text += number;
      text += '\n';
    }
  }
  [[nodiscard]] int peek() const {
    return at < text.size() ? static_cast<unsigned char>(text[at]) : console::end_of_input;
  }
  void advance() { ++at; }
  void start_over_at_end() {
    if (at + 1 >= text.size()) {
      at = 0;
    }
  }
};

constexpr std::string_view small_integer_texts[] = {"1", "-3", "2",  "0",  "12",  "-7", "100",
                                                    "4", "5",  "-1", "64", "-12", "9",  "42"};
constexpr std::string_view decimal_texts[] = {"0.5",    "-2.75", "3.14159", "0.001", "12.5",
                                              "-0.125", "2.5",   "1.25",    "-0.75", "0.333333"};
// As the program writes such values, and as people type them.
constexpr std::string_view boundary_texts[] = {
    "9.99999e-005", "0.0001", "999999",       "1e+006", "3.40282e+038", "1.17549e-038",
    "1e-045",       "-0",     "3.4028235e38", "1e6",    "1E-4",         "0.000099999"};
constexpr std::string_view long_digit_texts[] = {
    "3.14159265358979323846264338327950288419716939937510",
    "123456789012345678901234567890",
    "0.000000000000000000000000000000000123456789012345678901234567890",
    "2.7182818284590452353602874713526624977572470936999595749669676277",
    "-1.41421356237309504880168872420969807856967187537694807317667973799",
    "99999999999999999999999999999999999.999999999999"};

void scan_number(benchmark::State& state, std::span<const std::string_view> mix) {
  CyclingSource in(mix);
  float value = 0;
  std::size_t failed = 0;
  const std::size_t before = allocations();
  for (auto _ : state) {
    in.start_over_at_end();
    if (console::scan_number(in, value) != console::Reading::number) {
      ++failed;
    }
    benchmark::DoNotOptimize(value);
  }
  report_allocations(state, before);
  if (failed > 0) {
    // Every text of a mix is a number: a failure would time the wrong path.
    state.SkipWithError("a text of the mix was not read as a number");
  }
}

BENCHMARK_CAPTURE(scan_number, small_integers, small_integer_texts);
BENCHMARK_CAPTURE(scan_number, decimals, decimal_texts);
BENCHMARK_CAPTURE(scan_number, notation_boundaries, boundary_texts);
BENCHMARK_CAPTURE(scan_number, long_digit_strings, long_digit_texts);

}  // namespace
