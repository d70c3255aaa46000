// Runs the program as a child process, through the tests' one way of starting it
// (tests/support/process.h): on a prepared standard input, its output thrown away, for what the
// child alone used; or traced, counting its system calls.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "process.h"

namespace child_process {

struct Calls {
  std::size_t system_calls = 0;  // every system call the child entered, start-up included
  std::size_t writes = 0;
  std::size_t line_ends = 0;  // newlines in its standard output
};

// Runs `program` with `arguments` on `input`, fed through a pipe as a shell pipeline would, with
// its standard output going to /dev/null; the outcome holds its CPU time and peak memory. Throws
// std::runtime_error when the program cannot be run or does not end with status 0.
testing_support::Outcome run_discarding_output(const std::string& program, const std::string& input,
                                               const std::vector<std::string>& arguments = {});

// Runs `program` on `input` under ptrace, counting its system calls, and counts the line ends
// of its output. Throws std::runtime_error as run_discarding_output does, and when the system
// does not allow tracing.
Calls run_counting_calls(const std::string& program, const std::string& input);

}  // namespace child_process
