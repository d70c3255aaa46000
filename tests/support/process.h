// Runs a program as a child, as a script would: a prepared standard input, the whole standard
// output kept, the exit status and peak memory measured.
// Kept apart from bench/child_process.h: a pipe, CPU time and ptrace are what a benchmark needs.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct Finished {
  std::string output;
  int exit_status = -1;      // the status passed to exit, or -1 when a signal ended the child
  int signal = 0;            // the signal that ended the child, or 0
  long peak_memory_kib = 0;  // peak resident memory of the child
};

// Environment entries ("NAME=value") added to, or replacing those of, the test's environment.
using Environment = std::vector<std::string>;

// The program to run: QUADRATIC_COMMAND (words separated by blanks) when it is set, so the
// same tests can run another build, such as the Windows one under wine; otherwise `fallback`.
std::vector<std::string> program_command(const std::string& fallback);

// Runs `command` with standard input read from the file at `input_path`.
Finished run_with_input_file(const std::vector<std::string>& command, const std::string& input_path,
                             const Environment& environment = {});

// Runs `command` with `input` as its whole standard input.
Finished run_with_input(const std::vector<std::string>& command, const std::string& input,
                        const Environment& environment = {});

// A file in the temporary folder that is removed when this goes out of scope.
struct TemporaryFile {
  std::string path;
  TemporaryFile();
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
};

// Text in another codeset, through the C library's iconv; a text that cannot be converted fails
// the test with an exception.
std::string convert_codeset(const std::string& text, const char* from, const char* to);
std::string utf8_to_cp1251(const std::string& utf8);
std::string cp1251_to_utf8(const std::string& cp1251);

}  // namespace testing_support
