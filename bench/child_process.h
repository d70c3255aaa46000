// Runs the program as a child process with a prepared standard input fed through a pipe, as a
// shell pipeline would, and measures what the child alone used.
// Kept apart from tests/support/process.h: a test keeps the whole output, a benchmark drops it.
#pragma once

#include <cstddef>
#include <string>

namespace child_process {

struct Usage {
  double cpu_seconds = 0;  // user and system time of the child; its sleeps do not count
  long peak_resident_kib = 0;
};

struct Calls {
  std::size_t system_calls = 0;  // every system call the child entered, start-up included
  std::size_t writes = 0;
  std::size_t line_ends = 0;  // newlines in its standard output
};

// Runs `program` on `input` with its standard output going to /dev/null. Throws
// std::runtime_error when the program cannot be run or does not end with status 0.
Usage run_discarding_output(const std::string& program, const std::string& input);

// Runs `program` on `input` under ptrace, counting its system calls, and counts the line ends
// of its output. Throws std::runtime_error as run_discarding_output does, and when the system
// does not allow tracing.
Calls run_counting_calls(const std::string& program, const std::string& input);

}  // namespace child_process
