// The console operations every screen of the program is made of. Texts are Windows-1251 bytes
// (write them as "..."_cp1251); numbers look the same and are read the same under every locale.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "cp1251.h"

namespace console {

// Sets the locale from the user's environment. Nothing that is written or read changes with it;
// on a terminal it decides the codeset the texts are shown in.
void locale_step();

void write_text(std::string_view cp1251);

// A newline, and a flush: whatever is written is on the screen once the line ends.
void line_end();

// A line end directly after another one.
void empty_line();

// A text and a line end; a text, a number and a line end.
void write_line(std::string_view cp1251);
void write_line(std::string_view cp1251, float value);

// Six significant digits in general notation, exponent of at least three digits.
void write_number(float value);

void write_integer(std::int32_t value);

// The readings never wait with output still unwritten, so a prompt is seen before the typing.
// When the input has ended, a reading ends the program with status 0 after a line end: at once
// when nothing is left to read, or at the next reading when the end came right after a number.
// A reading that fails (no complete number, or one out of range) gives the target 0 or the
// limit, then discards the rest of the input line, so the next reading waits for new input.
void read_number(float& target);
void read_integer(std::int32_t& target);

// Shows a prompt and waits for one key press when a person is at the keyboard. A key typed ahead,
// after the line the readings have come to, is taken at once instead, as it would have been had
// the pause come before it.
void pause_step();

// Clears the screen when a person reads it and can press a key; otherwise it leaves a form feed.
void clear_step();

// Ends the line of a complaint (a mode that does not exist, a = 0) as every complaint ends: two
// empty lines, then the pause, so that it is read, and the clearing.
void complaint_end();

void wait(std::chrono::milliseconds duration);

// The program's messages, its answers on the command line (the usage, the version) and its
// complaints, are read by people wherever they go: they come in the codeset a screen shows the
// texts in on a terminal, a pipe and a file alike, where the screens of the program give a pipe
// Windows-1251 bytes. A text and a line end on standard output, written at once.
void message_line(std::string_view cp1251);

// One line on standard error, as the messages come, of parts that take turns: first a
// Windows-1251 text, then text in the locale's codeset from outside the program (such as an
// argument), with each control character and each byte that is no text escaped (\n, \t, \x..),
// then a Windows-1251 text again, and so on.
void error_line(std::initializer_list<std::string_view> texts_and_given);

// The notebook's console. Its texts are UTF-8 and go where the messages go, in their codeset
// (message_line), each sign that codeset lacks in plain text: √12 as sqrt(12), x² as x^2, x₁
// as x1, − as -, · as *, ± as +-, ≈ as ~, ✓ as "верно", — as -. Once notebook_step has run,
// standard output carries only these texts.
void notebook_step();

// UTF-8 text, without a line end; a UTF-8 text and a line end, written at once.
void write_utf8(std::string_view utf8);
void write_utf8_line(std::string_view utf8);

// One line of the UTF-8 texts `before` and `after`, and between them `given`, text the user
// typed, in the locale's codeset, escaped as error_line escapes an argument.
void write_utf8_line_naming(std::string_view before, std::string_view given,
                            std::string_view after);

// Whether standard input is a terminal, where a person types and reads what to type: the notebook
// writes its title, hint and prompts only there. A pipe or a file gets the solutions alone, as
// python3 and bc give theirs.
bool input_is_terminal();

// Ends the line on the screen when it has text on it: what the program wrote, and no line end
// yet, neither its own nor that of a line typed at the terminal it is shown on.
void start_line();

// What read_line found in standard input.
enum class Line {
  taken,     // the line, in `line`
  unended,   // the last line, which the input ended within, without its line end, in `line`
  too_long,  // a line of more than `limit` bytes: its first `limit` bytes in `line`, the rest
             // skipped
  ended      // the end of the input, before any byte of a line
};

// Reads the rest of the input line, its line end too, which is not kept; keeps at most `limit`
// bytes of it, however long it is.
Line read_line(std::string& line, std::size_t limit);

// A line the user typed, in UTF-8, whatever the codeset the keys come in.
std::string typed_in_utf8(std::string_view typed);

// The UTF-8 `line` on a line of its own, and under it a mark (^) under the character that begins
// at byte `offset` (past its end: after its last character), as compilers show where a line
// went wrong. A control character of the line is shown as a blank, so the mark keeps its place.
void write_utf8_marked(std::string_view line, std::size_t offset);

// Ends the program at the end of the input, status 0, after a line end when the screen's line
// has text on it.
[[noreturn]] void end_notebook();

// The keys that end the input (UTF-8): Ctrl+D, or on Windows Ctrl+Z and Enter.
std::string_view end_of_input_keys();

// Where the users of the system find the program's manual ("man quadratic", or README.txt on
// Windows), in ASCII.
std::string_view manual_reference();

// Whether `argument` asks for the usage as the system's users ask any program for it, besides
// --help: "/?" on Windows; nothing does elsewhere.
bool is_help_switch(std::string_view argument);

}  // namespace console
