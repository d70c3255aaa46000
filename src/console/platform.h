// What the console needs of the system, and nothing more: one implementation for POSIX systems
// (posix.cpp), one for Windows (windows.cpp), and one for the in-process fuzz target. These
// primitives know nothing of the console's buffers or of when each of them is used; console.cpp
// makes every such decision.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace console::platform {

// Whether standard input is a terminal (a console on Windows), where a person presses keys.
bool input_is_terminal();

// Whether standard output is a terminal (a console on Windows), where a person reads.
bool output_is_terminal();

// Writes all the bytes to standard output; false, with errno set, when that cannot be done.
bool write_all(const char* bytes, std::size_t size);

// Reads what standard input has ready, waiting for at least one byte. Returns the count of bytes
// read; 0 when the input has ended; -1, with errno set, when it cannot be read.
long read_some(char* buffer, std::size_t size);

// The name of the codeset the user's locale gives text, once the locale is set.
const char* locale_codeset();

// Prepares the conversion of Windows-1251 text for the screen into `codeset`; false when the
// system cannot convert into it.
bool open_screen_conversion(const char* codeset);

// Converts as much of `cp1251` as fits into `out` and removes it from `cp1251`; returns the
// count of bytes made. A byte the codeset has no form for becomes a "?". Needs a conversion that
// open_screen_conversion prepared.
std::size_t convert_for_screen(std::string_view& cp1251, char* out, std::size_t capacity);

// Whether every character of `cp1251` has a form in the screen's codeset.
bool screen_shows(std::string_view cp1251);

// Writes what convert_for_screen made to the screen; false, with errno set, on failure.
bool write_to_screen(const char* converted, std::size_t size);

// The pause at the keyboard: shows `prompt` (bytes ready for standard output) once typing no
// longer echoes, takes the bytes of one key press, gives the terminal its settings back and ends
// the line. `keys_in_utf8` says whether a key may send a UTF-8 character of several bytes. Where
// the command processor has a pause of its own (Windows), that runs and shows its own prompt
// instead. False, with errno set, when the prompt could not be written; the terminal has its
// settings back by then.
bool pause_at_keyboard(std::string_view prompt, bool keys_in_utf8);

// Erases the screen and moves the cursor to its top left corner; false, with errno set, when
// that cannot be written.
bool erase_screen();

void sleep(std::chrono::milliseconds duration);

// Ends the process with `status`.
[[noreturn]] void end_process(int status);

}  // namespace console::platform
