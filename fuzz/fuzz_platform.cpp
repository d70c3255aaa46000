// The console operations of a pipe at both ends (no terminal to pause or clear) with waits that
// take no time, so that a run of the whole program takes microseconds.
#include "fuzz_platform.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstring>
#include <string_view>

#include "console.h"
#include "fuzz_check.h"
#include "stream.h"

namespace {

const std::uint8_t* input_bytes = nullptr;
std::size_t input_size = 0;
std::size_t input_taken = 0;
std::size_t reads = 0;
bool ended = false;

std::size_t written = 0;
char last_written = '\0';

// Far more than any screen the program writes for one reading: every reading takes at least a
// byte or ends the program, so more output than this is a loop that no longer reads. Checked
// as the bytes go out, so that such a loop fails at once rather than by a timeout.
constexpr std::size_t output_per_input_byte = 4096;

// A pipe hands over what has arrived so far: pieces of 1 to 16 bytes, so that numbers and lines
// span the reads.
std::size_t piece_size() { return 1 + reads++ % 16; }

}  // namespace

namespace fuzz_platform {

void start_run(const std::uint8_t* input, std::size_t size) {
  input_bytes = input;
  input_size = size;
  input_taken = 0;
  reads = 0;
  ended = false;
  written = 0;
  last_written = '\0';
}

bool input_ended() { return ended; }

bool output_ends_line() { return last_written == '\n'; }

}  // namespace fuzz_platform

namespace console {

void locale_step() { std::setlocale(LC_ALL, ""); }

void write_text(std::string_view cp1251) { detail::append(cp1251); }

void pause_step() { detail::pause_without_key(); }

void clear_step() { detail::append("\f"); }

void wait(std::chrono::milliseconds) {}

namespace platform {

bool write_all(const char* bytes, std::size_t size) {
  if (size > 0) {
    written += size;
    last_written = bytes[size - 1];
  }
  fuzz::check(written <= output_per_input_byte * (input_size + 1),
              "the program writes a bounded amount for each byte it reads");
  return true;
}

std::size_t read_some(char* buffer, std::size_t size) {
  fuzz::check(!ended, "once the input has ended, it is not read again");
  const std::size_t count = std::min({size, piece_size(), input_size - input_taken});
  std::memcpy(buffer, input_bytes + input_taken, count);
  input_taken += count;
  ended = count == 0;
  return count;
}

void end_program(int status) { throw fuzz_platform::ProgramEnded{status}; }

}  // namespace platform

}  // namespace console
