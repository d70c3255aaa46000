// The buffered standard streams under the console operations, shared by the platform files.
#pragma once

#include <cstddef>
#include <string_view>

namespace console::detail {

// Adds bytes to the output waiting to be written.
void append(std::string_view bytes);

// Writes out everything that waits. A failure to write ends the program with status 1.
void flush();

// The text the pause step shows when no command processor shows its own.
std::string_view pause_prompt();

// The pause step where nobody can press a key: the prompt and a line end, no waiting.
void pause_without_key();

// Forgets the buffered input and output and that the input has ended, as at the start of the
// program, for a host that runs the program more than once in one process.
void restart_streams();

}  // namespace console::detail

namespace console::platform {

// Writes all the bytes to standard output; false (with errno set) when that cannot be done.
bool write_all(const char* bytes, std::size_t size);

// Reads what standard input has ready, waiting for at least one byte; returns the count, or 0
// when the input has ended or cannot be read.
std::size_t read_some(char* buffer, std::size_t size);

// Ends the program with `status`, as std::exit does; everything written is out by then.
[[noreturn]] void end_program(int status);

}  // namespace console::platform
