// What the console needs of the system, at the level of a screen and a keyboard: one
// implementation for POSIX systems (posix_*.cpp), one for Windows (windows.cpp), and one for the
// in-process fuzz target. These know nothing of the console's buffers or of when each of them is
// used; console.cpp makes every such decision, the same on every system.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace console::platform {

// Whether standard input is a terminal (a console on Windows), where a person presses keys.
bool input_is_terminal();

// Whether standard output is a terminal (a console on Windows), where a person reads.
bool output_is_terminal();

// What the readings return in place of a count of bytes, each value with one meaning:
// - read_failed: the input cannot be read; errno says why;
// - read_io_error: a read failed with EIO, what a terminal answers once it has hung up, and a
//   failing disk too. The hung-up terminal can no longer be asked whether it is one, so what it
//   means is for the caller to say;
// - no_line_editor: the system cannot set up its line editor on this terminal (read_edited_line).
enum ReadStatus : long { read_failed = -1, read_io_error = -2, no_line_editor = -3 };

// Reads what standard input has ready, waiting for at least one byte. Returns the count of bytes
// read; 0 when the input has ended; read_io_error or read_failed, with errno set, when it cannot
// be read.
long read_some(char* buffer, std::size_t size);

// Writes all the bytes to standard output as they are; false, with errno set, when that cannot
// be done.
bool write_all(const char* bytes, std::size_t size);

// The conversion of the program's Windows-1251 texts into the codeset a screen shows, chosen
// once the locale is set: what the screen is, for the program. The console keeps it from then on
// and asks the platform about it; only the platform looks inside. One made by default shows the
// bytes as they are, as a pipe gets them, and takes a key of several bytes to be UTF-8.
struct Cp1251Conversion {
  void* conversion = nullptr;
  // UTF-8, the common case, by a table of the program's own rather than by `conversion`.
  bool utf8_by_table = false;
  bool keys_in_utf8 = true;
};

// Chooses how the screen shows text under the locale now set.
Cp1251Conversion open_screen();

// Whether a key of several bytes typed at the keyboard of `screen` is one UTF-8 character, whose
// bytes are taken together, rather than a byte a key (as under a single-byte codeset).
bool keys_are_utf8(const Cp1251Conversion& screen);

// Writes Windows-1251 text to the screen as `screen` shows it; a character the screen cannot
// show becomes a "?", and the rest of the text still goes out. False, with errno set, on failure.
bool write_to_screen(const Cp1251Conversion& screen, std::string_view cp1251);

// Whether standard error is a terminal (a console on Windows), where a person reads.
bool error_is_terminal();

// Writes Windows-1251 text to standard error as `screen` shows it; one made by default writes
// the bytes as they are. On Windows a console shows it as the screen does, and a pipe or a file
// gets the bytes. False, with errno set, on failure.
bool write_to_error(const Cp1251Conversion& screen, std::string_view cp1251);

// Writes Windows-1251 text to standard output as `screen` shows it, wherever the output goes: a
// terminal, a pipe or a file. On Windows a console shows it as the screen does, and a pipe or a
// file gets the bytes. False, with errno set, on failure.
bool write_everywhere(const Cp1251Conversion& screen, std::string_view cp1251);

// `given`, text in the locale's codeset that the program did not write itself (an argument, the
// system's reason for a failure), made ready to be written as it is within a line that `screen`
// shows: in the screen's codeset, and on one line. A control character is escaped (\n, \t, or
// \x and two hex digits for each of its bytes), and so is each byte that is no text in the
// locale's codeset.
std::string shown_in_line(const Cp1251Conversion& screen, std::string_view given);

// The notebook's texts are UTF-8 and go where the messages go (write_everywhere), in the
// codeset the messages of `screen` come in: the screen's on POSIX systems, on a terminal, a pipe
// and a file alike; on Windows the console's own, and Windows-1251 in a pipe or a file.

// Whether that codeset has the character of `code_point`.
bool messages_have(const Cp1251Conversion& screen, char32_t code_point);

// UTF-8 text in that codeset, the form write_form_everywhere takes. A character the codeset lacks
// becomes a "?"; the notebook asks messages_have first and writes no such character.
std::string messages_form(const Cp1251Conversion& screen, std::string_view utf8);

// `given`, text in the locale's codeset that the user typed, made ready as shown_in_line makes
// it, in that form.
std::string given_in_form(const Cp1251Conversion& screen, std::string_view given);

// `typed`, a line the user typed, in the codeset the keys of `screen` come in, as UTF-8: the
// notebook reads an equation in it. A byte that is no text in that codeset becomes U+FFFD.
std::string typed_in_utf8(const Cp1251Conversion& screen, std::string_view typed);

// Writes text in that form to standard output, wherever it goes; on a Windows console as UTF-16.
// False, with errno set, on failure.
bool write_form_everywhere(const Cp1251Conversion& screen, std::string_view form);

// The keys that end the input, as the notebook's hint names them (UTF-8): Ctrl+D, or on Windows
// Ctrl+Z and Enter.
std::string_view end_of_input_keys();

// Where the program's users find its manual: "man quadratic", or on Windows the README beside
// quadratic.exe. ASCII.
std::string_view manual_reference();

// The argument by which the system's users ask any program for its usage, besides --help: "/?"
// on Windows; empty where there is none.
std::string_view help_switch();

// Whether the system has a line editor for the terminal that standard input and output both
// are: on POSIX systems, when TERM names a terminal whose cursor can move. The Windows console
// edits a line itself, with its own history, so there it has none of the program's.
bool line_editor_serves();

// read_edited_line returns no_line_editor when the system cannot set up its line editor on this
// terminal: the readings take the terminal's own line from then on, and the prompt is still to
// be written.

// Reads one line edited at the keyboard, showing first the Windows-1251 `prompt` (the part of
// the line written before the reading, which the editor draws again with the line) as `screen`
// shows it, and points `line` at it, whole, its '\n' included; it stays good until the next call.
// Returns the count of its bytes; 0 when the input has ended (Ctrl+D on an empty line);
// no_line_editor as above; read_io_error or read_failed, with errno set, as read_some, when it
// cannot be read.
long read_edited_line(const Cp1251Conversion& screen, std::string_view prompt, const char*& line);

// The pause at the keyboard: shows the Windows-1251 `prompt` on `screen` once typing no longer
// echoes, takes the bytes of one key press, gives the terminal its settings back and ends the
// line. Where the command processor has a pause of its own (Windows), that runs instead and shows
// its own prompt, which says the same in the user's language. False, with errno set, when the
// prompt could not be written; the terminal has its settings back by then.
bool pause_at_keyboard(const Cp1251Conversion& screen, std::string_view prompt);

// Erases the screen and moves the cursor to its top left corner, as the terminal's kind has it
// done; a terminal that cannot be erased gets an empty line between what was and what comes.
// False, with errno set, when that cannot be written.
bool erase_screen();

void sleep(std::chrono::milliseconds duration);

// Ends the process with `status`.
[[noreturn]] void end_process(int status);

}  // namespace console::platform
