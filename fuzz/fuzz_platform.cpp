// The console's primitives for the whole-program fuzz target: a pipe at both ends, with the fuzz
// input as standard input, the output counted and dropped, waits that take no time, and the end
// of the program an exception that the target catches.
#include "fuzz_platform.h"

#include <algorithm>
#include <cstring>

#include "fuzz_check.h"
#include "platform.h"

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

namespace console::platform {

bool input_is_terminal() { return false; }

bool output_is_terminal() { return false; }

bool error_is_terminal() { return false; }

long read_some(char* buffer, std::size_t size) {
  fuzz::check(!ended, "once the input has ended, it is not read again");
  const std::size_t count = std::min({size, piece_size(), input_size - input_taken});
  std::memcpy(buffer, input_bytes + input_taken, count);
  input_taken += count;
  ended = count == 0;
  return static_cast<long>(count);
}

bool write_all(const char* bytes, std::size_t size) {
  if (size > 0) {
    written += size;
    last_written = bytes[size - 1];
  }
  fuzz::check(written <= output_per_input_byte * (input_size + 1),
              "the program writes a bounded amount for each byte it reads");
  return true;
}

// Nothing here is a screen or a keyboard, so the console never asks for these.
Cp1251Conversion open_screen() {
  fuzz::check(false, "a pipe is not shown as a screen");
  return {};
}

// As a Cp1251Conversion made by default has it (platform.h): a key of several bytes is UTF-8.
bool keys_are_utf8(const Cp1251Conversion& screen) { return screen.keys_in_utf8; }

bool write_to_screen(const Cp1251Conversion&, std::string_view) {
  fuzz::check(false, "a pipe is not written as a screen");
  return false;
}

// The program runs with no argument, so it has nothing to complain of.
bool write_to_error(const Cp1251Conversion&, std::string_view) {
  fuzz::check(false, "the program without arguments writes nothing to standard error");
  return false;
}

// Nor anything to answer on its command line.
bool write_everywhere(const Cp1251Conversion&, std::string_view) {
  fuzz::check(false, "the program without arguments writes no usage and no version");
  return false;
}

std::string shown_in_line(const Cp1251Conversion&, std::string_view) {
  fuzz::check(false, "the program without arguments names none");
  return {};
}

// The program without arguments starts no notebook.
bool messages_have(const Cp1251Conversion&, char32_t) {
  fuzz::check(false, "the program without arguments writes no notebook");
  return false;
}

std::string messages_form(const Cp1251Conversion&, std::string_view) {
  fuzz::check(false, "the program without arguments writes no notebook");
  return {};
}

std::string given_in_form(const Cp1251Conversion&, std::string_view) {
  fuzz::check(false, "the program without arguments writes no notebook");
  return {};
}

std::string typed_in_utf8(const Cp1251Conversion&, std::string_view) {
  fuzz::check(false, "the program without arguments writes no notebook");
  return {};
}

bool write_form_everywhere(const Cp1251Conversion&, std::string_view) {
  fuzz::check(false, "the program without arguments writes no notebook");
  return false;
}

std::string_view end_of_input_keys() { return "Ctrl+D"; }

std::string_view manual_reference() { return "man quadratic"; }

std::string_view help_switch() { return {}; }

bool line_editor_serves() {
  fuzz::check(false, "a pipe has no line editor");
  return false;
}

long read_edited_line(const Cp1251Conversion&, std::string_view, const char*&) {
  fuzz::check(false, "a pipe is not read through a line editor");
  return read_failed;
}

bool pause_at_keyboard(const Cp1251Conversion&, std::string_view) {
  fuzz::check(false, "a pipe has no keyboard to wait for");
  return false;
}

bool erase_screen() {
  fuzz::check(false, "a pipe has no screen to erase");
  return false;
}

void sleep(std::chrono::milliseconds) {}

void end_process(int status) { throw fuzz_platform::ProgramEnded{status}; }

}  // namespace console::platform
