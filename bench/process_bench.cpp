// Whole runs of the program, as a session piped through it: 100,000 cycles of coefficients in
// each mode, and 10,000 equations in the notebook, the output thrown away. The time column is the
// child's CPU time (user and system) for one run, so the banner's waits do not count; the counters
// give cycles per second of that time, the child's peak resident memory, and, from traced runs, the
// system calls per cycle next to the line ends per cycle, each of which is one flush.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "child_process.h"
#include "sessions.h"

namespace {

constexpr std::size_t cycles_per_run = 100'000;

// Two traced runs of different lengths: their difference is what the cycles between the two
// lengths cost, without the start-up and the end.
constexpr std::size_t shorter_traced_cycles = 5'000;
constexpr std::size_t longer_traced_cycles = 20'000;

void report_calls_per_cycle(benchmark::State& state, sessions::Mode mode) {
  const auto shorter = child_process::run_counting_calls(
      QUADRATIC_PROGRAM, sessions::input(mode, shorter_traced_cycles));
  const auto longer = child_process::run_counting_calls(
      QUADRATIC_PROGRAM, sessions::input(mode, longer_traced_cycles));
  const auto per_cycle = [](std::size_t longer_count, std::size_t shorter_count) {
    return (static_cast<double>(longer_count) - static_cast<double>(shorter_count)) /
           static_cast<double>(longer_traced_cycles - shorter_traced_cycles);
  };
  state.counters["line_ends/cycle"] = per_cycle(longer.line_ends, shorter.line_ends);
  state.counters["writes/cycle"] = per_cycle(longer.writes, shorter.writes);
  state.counters["other_calls/cycle"] =
      per_cycle(longer.system_calls - longer.writes, shorter.system_calls - shorter.writes);
}

void whole_program(benchmark::State& state, sessions::Mode mode) {
  const std::string input = sessions::input(mode, cycles_per_run);
  double cpu_seconds = 0;
  long peak_resident_kib = 0;
  try {
    for (auto _ : state) {
      const auto usage = child_process::run_discarding_output(QUADRATIC_PROGRAM, input);
      state.SetIterationTime(usage.cpu_seconds);
      cpu_seconds += usage.cpu_seconds;
      peak_resident_kib = std::max(peak_resident_kib, usage.peak_memory_kib);
    }
    report_calls_per_cycle(state, mode);
  } catch (const std::runtime_error& error) {
    state.SkipWithError(error.what());
    return;
  }
  const auto cycles = static_cast<double>(cycles_per_run * state.iterations());
  state.counters["cycles/cpu_s"] = cycles / cpu_seconds;
  state.counters["peak_RSS"] =
      benchmark::Counter(static_cast<double>(peak_resident_kib) * 1024,
                         benchmark::Counter::kDefaults, benchmark::Counter::OneK::kIs1024);
}

// The notebook's exact arithmetic and its steps take far longer an equation than a mode's cycle,
// so a tenth of the equations; what the row is for is its peak memory beside the modes'.
constexpr std::size_t notebook_equations_per_run = 10'000;

void whole_notebook(benchmark::State& state) {
  const std::string input = sessions::notebook_input(notebook_equations_per_run);
  double cpu_seconds = 0;
  long peak_resident_kib = 0;
  try {
    for (auto _ : state) {
      const auto usage =
          child_process::run_discarding_output(QUADRATIC_PROGRAM, input, {"--notebook"});
      state.SetIterationTime(usage.cpu_seconds);
      cpu_seconds += usage.cpu_seconds;
      peak_resident_kib = std::max(peak_resident_kib, usage.peak_memory_kib);
    }
  } catch (const std::runtime_error& error) {
    state.SkipWithError(error.what());
    return;
  }
  const auto equations = static_cast<double>(notebook_equations_per_run * state.iterations());
  state.counters["equations/cpu_s"] = equations / cpu_seconds;
  state.counters["peak_RSS"] =
      benchmark::Counter(static_cast<double>(peak_resident_kib) * 1024,
                         benchmark::Counter::kDefaults, benchmark::Counter::OneK::kIs1024);
}

BENCHMARK(whole_notebook)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(whole_program, answer_only, sessions::Mode::answer_only)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_program, worked_solution, sessions::Mode::worked_solution)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One write system call of a line of typical length to /dev/null: what a line end's flush costs,
// to set against the CPU time of a cycle.
void write_line_to_null(benchmark::State& state) {
  const int null_output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_output < 0) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  const std::string line = std::string(40, 'x') + '\n';
  for (auto _ : state) {
    benchmark::DoNotOptimize(::write(null_output, line.data(), line.size()));
  }
  ::close(null_output);
}

BENCHMARK(write_line_to_null);

}  // namespace
