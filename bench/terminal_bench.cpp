// The system calls a solved equation costs at a terminal: the program on a pseudo-terminal under
// `strace -c -f`, typed at as a person types, one equation at a time, each answer waited for
// before the next key. Two runs of different lengths; their difference, per equation, leaves out
// the start-up and the end. In the answer-only mode an equation is the line 1 -3 2 at "a= ", its
// answer, and the key at the pause after it; in the notebook the line and its answer.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "terminal.h"

namespace {

enum class Reading { answer_only, notebook };

// The calls of one run, by name, as strace's summary gives them.
using Calls = std::map<std::string, long>;

Calls summary_of(const std::string& path) {
  std::ifstream summary(path);
  Calls calls;
  std::string line;
  while (std::getline(summary, line)) {
    // "% time  seconds  usecs/call  calls  [errors]  syscall"; the rows have a number first.
    std::istringstream words(line);
    double percent = 0;
    double seconds = 0;
    long per_call = 0;
    long count = 0;
    if (!(words >> percent >> seconds >> per_call >> count)) {
      continue;
    }
    std::vector<std::string> rest;
    for (std::string word; words >> word;) {
      rest.push_back(word);
    }
    if (!rest.empty() && rest.back() != "total") {
      calls[rest.back()] = count;
    }
  }
  if (calls.empty()) {
    throw std::runtime_error("strace wrote no summary to " + path);
  }
  return calls;
}

void expect(testing_support::Terminal& terminal, const std::string& text) {
  if (!terminal.wait_for(text)) {
    throw std::runtime_error("the program did not show " + text);
  }
}

// One run of `equations` equations; strace's summary of it.
Calls traced_run(Reading reading, int equations) {
  char folder[] = "/tmp/quadratic-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    throw std::runtime_error("no folder for strace's summary");
  }
  const std::string summary = std::string(folder) + "/summary";
  std::vector<std::string> command = {"strace", "-c", "-f", "-o", summary, QUADRATIC_PROGRAM};
  if (reading == Reading::notebook) {
    command.emplace_back("--notebook");
  }
  {
    testing_support::Launch launch(command, {"LC_ALL=C.UTF-8", "TERM=xterm"});
    testing_support::Terminal terminal(launch, testing_support::fresh_terminal_settings());
    const std::string prompt = reading == Reading::notebook ? "a = " : "a= ";
    if (reading == Reading::answer_only) {
      expect(terminal, ". . .");
      terminal.type("x");
      expect(terminal, "2.");
      terminal.type("1\r");
    }
    expect(terminal, prompt);
    // The notebook's solution names "a = " too: its answer comes before the next prompt.
    const std::string answer = reading == Reading::notebook ? "x₂ = 2.\r\n" : ". . .";
    for (int equation = 0; equation < equations; ++equation) {
      terminal.type("1 -3 2\r");
      expect(terminal, answer);
      if (reading == Reading::answer_only) {
        terminal.type("x");
      }
      expect(terminal, prompt);
    }
    terminal.type("\x04");
    terminal.wait_for_exit();
  }
  Calls calls = summary_of(summary);
  std::remove(summary.c_str());
  rmdir(folder);
  return calls;
}

constexpr int shorter_run = 20;
constexpr int longer_run = 120;

void terminal_calls(benchmark::State& state, Reading reading) {
  Calls shorter;
  Calls longer;
  try {
    for (auto _ : state) {
      shorter = traced_run(reading, shorter_run);
      longer = traced_run(reading, longer_run);
    }
  } catch (const std::runtime_error& error) {
    state.SkipWithError(error.what());
    return;
  }
  const double equations = longer_run - shorter_run;
  double total = 0;
  for (const auto& [name, count] : longer) {
    const double per_equation = (count - shorter[name]) / equations;
    total += per_equation;
    if (per_equation >= 0.5) {
      state.counters[name] = per_equation;
    }
  }
  state.counters["calls/equation"] = total;
}

BENCHMARK_CAPTURE(terminal_calls, answer_only, Reading::answer_only)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(terminal_calls, notebook, Reading::notebook)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
