// The system side of the console for the whole-program fuzz target, in place of the POSIX one:
// standard input is the fuzz input, standard output is counted and dropped, and the ending of
// the program is an exception that the target catches.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz_platform {

// Thrown by console::platform::end_process.
struct ProgramEnded {
  int status;
};

// Makes `input` the whole standard input of the next run, with nothing written or read yet.
void start_run(const std::uint8_t* input, std::size_t size);

// Whether the run's reading of standard input has come to the end of it.
bool input_ended();

// Whether the last byte the run wrote ended a line.
bool output_ends_line();

}  // namespace fuzz_platform
