// The console operations that depend on the system, for Windows. The command processor pauses
// and clears a console; where standard input or output is a pipe or a file, the program writes
// what the Linux build writes to a pipe. Standard output stays in text mode, so every line end
// reaches the console, pipe or file as CR LF; the texts go out as Windows-1251 bytes unchanged.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <limits>

#include "console.h"
#include "stream.h"

// The solver carries its intermediate results in long double when that is the x87 extended
// format, as it is with mingw-w64 on x86-64; with a narrower long double it would quietly fall
// back to double.
static_assert(std::numeric_limits<long double>::digits == 64,
              "this build must give long double a 64-bit significand");

namespace console {

namespace {

constexpr int input_descriptor = 0;
constexpr int output_descriptor = 1;

// GetConsoleMode succeeds only on a console; _isatty would also take the NUL device for one.
bool is_console(DWORD standard_handle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(standard_handle), &mode) != 0;
}

bool output_is_console() {
  static const bool console = is_console(STD_OUTPUT_HANDLE);
  return console;
}

bool input_is_console() {
  static const bool console = is_console(STD_INPUT_HANDLE);
  return console;
}

// What the command processor writes must follow what the program has written so far.
void run_command(const char* command) {
  detail::flush();
  // A command that cannot run leaves the screen as it is; the program goes on either way.
  static_cast<void>(std::system(command));
}

// _read and _write take an unsigned count and return an int.
unsigned int chunk_size(std::size_t size) {
  return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

void locale_step() { std::setlocale(LC_ALL, ""); }

void write_text(std::string_view cp1251) { detail::append(cp1251); }

void pause_step() {
  if (input_is_console()) {
    run_command("pause");
  } else {
    detail::pause_without_key();
  }
}

void clear_step() {
  if (output_is_console()) {
    run_command("cls");
  } else {
    detail::append("\f");
  }
}

void wait(std::chrono::milliseconds duration) { Sleep(static_cast<DWORD>(duration.count())); }

namespace platform {

bool write_all(const char* bytes, std::size_t size) {
  while (size > 0) {
    // In text mode the count is of the bytes taken from `bytes`, before LF became CR LF.
    const int written = _write(output_descriptor, bytes, chunk_size(size));
    if (written <= 0) {
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::size_t read_some(char* buffer, std::size_t size) {
  // Text mode gives LF for the CR LF a console or a Windows file ends its lines with, and ends
  // the input at Ctrl+Z as Windows programs do. A read error ends the input too.
  const int count = _read(input_descriptor, buffer, chunk_size(size));
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void end_program(int status) { std::exit(status); }

}  // namespace platform

}  // namespace console
